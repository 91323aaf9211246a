// The frames of the keeper's protocol (keeper/Keeper.h), both ways:
// a 32-bit length (little-endian) of what follows, then a kind byte and
// its fields.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace ini {

inline constexpr std::size_t kFrameHead = 4;

std::string EncodeFrame(char kind, std::string_view fields);

// What the bytes `in` received so far hold: a whole frame (its body, the
// kind byte first, and how many bytes it took), more to come, or a frame
// longer than `limit` or of no body at all (Broken).
struct FrameScan {
  enum { Whole, More, Broken } state = More;
  std::string_view body;
  std::size_t used = 0;
};
FrameScan ScanFrame(std::string_view in, std::size_t limit);

}  // namespace ini
