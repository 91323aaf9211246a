#include "keeper/Frame.h"

#include "ini/Changes.h"

namespace ini {

std::string EncodeFrame(char kind, std::string_view fields) {
  std::string frame;
  frame.reserve(kFrameHead + 1 + fields.size());
  PutU32(frame, static_cast<std::uint32_t>(fields.size() + 1));
  frame.push_back(kind);
  frame += fields;
  return frame;
}

FrameScan ScanFrame(std::string_view in, std::size_t limit) {
  FrameScan scan;
  if (in.size() < kFrameHead) return scan;
  const std::uint32_t n = GetU32(in);
  if (n == 0 || n > limit) {
    scan.state = FrameScan::Broken;
    return scan;
  }
  if (in.size() - kFrameHead < n) return scan;
  scan.state = FrameScan::Whole;
  scan.body = in.substr(kFrameHead, n);
  scan.used = kFrameHead + n;
  return scan;
}

}  // namespace ini
