// The frames of the keeper's protocol (keeper/Keeper.h), both ways:
// a 32-bit length (little-endian) of what follows, then a kind byte and
// its fields.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace ini {

bool SendFrame(int fd, char kind, std::string_view fields);

// A frame that came whole, the other end closed before it began (End), or
// one cut off or longer than `limit` (its length is all that was read).
enum class Frame { Ok, End, CutOff, TooLarge };
Frame ReceiveFrame(int fd, std::size_t limit, std::string& body);

}  // namespace ini
