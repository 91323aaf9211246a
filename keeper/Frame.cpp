#include "keeper/Frame.h"

#include <sys/socket.h>

#include <cerrno>
#include <cstdint>

namespace ini {

namespace {

bool SendAll(int fd, std::string_view data) {
  while (!data.empty()) {
    // MSG_NOSIGNAL: a closed other end is an error here, never a SIGPIPE.
    const ssize_t n = ::send(fd, data.data(), data.size(), MSG_NOSIGNAL);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    data.remove_prefix(static_cast<std::size_t>(n));
  }
  return true;
}

// How many bytes arrived: all asked for, none (the other end closed
// before the frame), or some (cut off).
enum class Got { All, None, Some };

Got ReceiveAll(int fd, char* buf, std::size_t size) {
  std::size_t have = 0;
  while (have < size) {
    const ssize_t n = ::recv(fd, buf + have, size - have, 0);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return have == 0 ? Got::None : Got::Some;
    have += static_cast<std::size_t>(n);
  }
  return Got::All;
}

}  // namespace

bool SendFrame(int fd, char kind, std::string_view fields) {
  const std::uint32_t n = static_cast<std::uint32_t>(fields.size() + 1);
  std::string frame;
  frame.reserve(4 + n);
  for (int i = 0; i < 4; ++i) frame.push_back(static_cast<char>(n >> (8 * i) & 0xFF));
  frame.push_back(kind);
  frame += fields;
  return SendAll(fd, frame);
}

Frame ReceiveFrame(int fd, std::size_t limit, std::string& body) {
  unsigned char head[4];
  const Got got = ReceiveAll(fd, reinterpret_cast<char*>(head), sizeof head);
  if (got == Got::None) return Frame::End;
  if (got == Got::Some) return Frame::CutOff;
  const std::uint32_t n = head[0] | head[1] << 8 | head[2] << 16 | static_cast<std::uint32_t>(head[3]) << 24;
  if (n > limit) return Frame::TooLarge;
  body.assign(n, '\0');
  return ReceiveAll(fd, body.data(), n) == Got::All ? Frame::Ok : Frame::CutOff;
}

}  // namespace ini
