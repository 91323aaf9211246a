#include "platform/ini/Keeper.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <optional>
#include <string_view>

namespace {

// ---------------------------------------------------------------- framing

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

bool SendFrame(int fd, char kind, std::string_view fields) {
  const std::uint32_t n = static_cast<std::uint32_t>(fields.size() + 1);
  std::string frame;
  frame.reserve(4 + n);
  for (int i = 0; i < 4; ++i) frame.push_back(static_cast<char>(n >> (8 * i) & 0xFF));
  frame.push_back(kind);
  frame += fields;
  return SendAll(fd, frame);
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

enum class Frame { Ok, End, CutOff, TooLarge };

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

// ---------------------------------------------------------------- the keeper

void Say(const char* what) { std::fprintf(stderr, "quorlx keeper: %s\n", what); }

// Answers requests until the game's end closes.
[[noreturn]] void Serve(int fd, const SharedIniPlace& place, const std::string& login) {
  std::string body;
  for (;;) {
    switch (ReceiveFrame(fd, kKeeperRequestLimit, body)) {
      case Frame::Ok:
        break;
      case Frame::End:
        std::_Exit(0);
      case Frame::CutOff:
        Say("a request was cut off; ending");
        std::_Exit(1);
      case Frame::TooLarge:
        Say("a request is too large; ending");
        std::_Exit(1);
    }
    bool sent = false;
    const char kind = body.empty() ? '\0' : body[0];
    if (kind == 'R' && body.size() == 1) {
      const std::optional<std::string> content = ReadSharedIni(place);
      sent = content ? SendFrame(fd, 'F', *content) : SendFrame(fd, 'N', "");
    } else if (kind == 'U') {
      const std::optional<TIniChanges> changes = TIniChanges::Decode(std::string_view(body).substr(1));
      if (!changes) Say("an update it does not understand was refused");
      const bool allowed = changes && std::all_of(changes->Changes().begin(), changes->Changes().end(),
                                                  [&](const TIniChanges::Change& c) { return KeeperAllows(c, login); });
      if (changes && !allowed) Say("a change outside the player's own section and the best list was refused");
      const IniUpdate done = allowed ? UpdateSharedIni(place, *changes) : IniUpdate::Refused;
      sent = SendFrame(fd, done == IniUpdate::Done ? 'Y' : done == IniUpdate::Changed ? 'C' : 'N', "");
    } else {
      Say("a request it does not understand was refused");
      sent = SendFrame(fd, 'N', "");
    }
    if (!sent) std::_Exit(0);
  }
}

// ---------------------------------------------------------------- the game's end

// The game's way to the file. A keeper that has gone (killed, ended) is
// said once on stderr; from then on reads give nothing and writes are
// refused, so the game plays on with what it has.
class KeeperClient : public IniTransport {
 public:
  explicit KeeperClient(int fd) : fd_(fd) {}
  ~KeeperClient() override {
    if (fd_ >= 0) ::close(fd_);
  }

  std::optional<std::string> Read() override {
    std::string answer;
    if (!Ask('R', "", answer) || answer.empty() || answer[0] != 'F') return std::nullopt;
    return answer.substr(1);
  }

  IniUpdate Update(const TIniChanges& changes) override {
    std::string answer;
    if (!Ask('U', changes.Encode(), answer)) return IniUpdate::Refused;
    return answer == "Y" ? IniUpdate::Done : answer == "C" ? IniUpdate::Changed : IniUpdate::Refused;
  }

 private:
  bool Ask(char kind, std::string_view fields, std::string& answer) {
    if (fd_ < 0) return false;
    if (fields.size() + 1 > kKeeperRequestLimit) return false;  // too large to ask; the keeper lives on
    if (SendFrame(fd_, kind, fields) && ReceiveFrame(fd_, kKeeperAnswerLimit, answer) == Frame::Ok) return true;
    std::fputs("quorlx: the keeper of the shared file has gone; its file cannot be read or saved\n", stderr);
    ::close(fd_);
    fd_ = -1;
    return false;
  }

  int fd_;
};

}  // namespace

pid_t ForkKeeper(const SharedIniPlace& place, const std::function<std::string()>& loginName, int& gameEnd) {
  gameEnd = -1;
  int ends[2];
  if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, ends) != 0) return -1;
  const pid_t game = ::getpid();
  const pid_t pid = ::fork();
  if (pid < 0) {
    ::close(ends[0]);
    ::close(ends[1]);
    return -1;
  }
  if (pid == 0) {
    // The keeper: its socket on 3, /dev/null on 0 and 1, stderr kept for
    // its one-line reports, every other descriptor closed; no environment.
    // It goes with the game, also when the game is killed.
    ::prctl(PR_SET_PDEATHSIG, SIGKILL);
    if (::getppid() != game) std::_Exit(0);
    if (::dup2(ends[1], 3) != 3) std::_Exit(1);
    const int null = ::open("/dev/null", O_RDWR);
    if (null < 0 || ::dup2(null, 0) != 0 || ::dup2(null, 1) != 1) std::_Exit(1);
    ::close_range(4, ~0u, 0);
    ::clearenv();
    ::signal(SIGPIPE, SIG_IGN);
    Serve(3, place, loginName());
  }
  ::close(ends[1]);
  gameEnd = ends[0];
  return pid;
}

pid_t StartKeeper(const SharedIniPlace& place, const std::function<std::string()>& loginName) {
  int fd = -1;
  const pid_t pid = ForkKeeper(place, loginName, fd);
  RouteIniFile(place.folder + "/" + place.name, std::make_shared<KeeperClient>(fd));
  return pid;
}
