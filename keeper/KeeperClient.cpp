#include "keeper/KeeperClient.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstddef>
#include <cstdio>
#include <cstring>
#include <memory>
#include <optional>
#include <set>
#include <string_view>

#include "ini/Files.h"
#include "keeper/Frame.h"
#include "keeper/Keeper.h"
#include "ini/Transport.h"

using namespace ini;

namespace {

using Clock = std::chrono::steady_clock;

class KeeperClient : public IniTransport {
 public:
  KeeperClient(std::string socket, std::vector<uid_t> trusted, int held)
      : socket_(std::move(socket)), trusted_(std::move(trusted)), held_(held) {}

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
  enum Trouble { kUnreachable, kStranger, kNoAnswer, kBusy };

  void Tell(Trouble t, const std::string& line) {
    if (told_.insert(t).second) std::fprintf(stderr, "quorlx: %s\n", line.c_str());
  }

  // The milliseconds left until `deadline`, at least 0.
  static int Left(Clock::time_point deadline) {
    return static_cast<int>(
        std::max<long long>(0, std::chrono::ceil<std::chrono::milliseconds>(deadline - Clock::now()).count()));
  }

  // Waits until `fd` is ready for `events`, within the deadline.
  static bool Await(int fd, short events, Clock::time_point deadline) {
    for (;;) {
      struct pollfd p = {fd, events, 0};
      const int r = ::poll(&p, 1, Left(deadline));
      if (r > 0) return true;
      if (r == 0 || errno != EINTR) return false;
    }
  }

  // A connection to the keeper, made within the deadline and checked to
  // be served by a trusted account, into `fd`; false when there is none.
  bool Connect(Fd& fd, Clock::time_point deadline) {
    fd.Reset(::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0));
    struct sockaddr_un addr {};
    addr.sun_family = AF_UNIX;
    const bool abstract = !socket_.empty() && socket_[0] == '@';
    socklen_t len = 0;
    if (socket_.size() + (abstract ? 0 : 1) > sizeof addr.sun_path) {
      errno = ENAMETOOLONG;
    } else if (fd.ok()) {
      std::memcpy(addr.sun_path, socket_.data(), socket_.size());
      if (abstract) addr.sun_path[0] = '\0';
      len = static_cast<socklen_t>(offsetof(struct sockaddr_un, sun_path) + socket_.size() + (abstract ? 0 : 1));
    }
    bool connected = false;
    // A connection waits for room in the keeper's queue no longer than
    // the deadline: the wait of a blocking connect ends with SO_SNDTIMEO.
    while (len > 0 && !connected) {
      const int ms = Left(deadline);
      if (ms == 0) {
        errno = ETIMEDOUT;
        break;
      }
      const struct timeval patience = {ms / 1000, (ms % 1000) * 1000};
      ::setsockopt(fd.get(), SOL_SOCKET, SO_SNDTIMEO, &patience, sizeof patience);
      connected = ::connect(fd.get(), reinterpret_cast<const struct sockaddr*>(&addr), len) == 0;
      if (!connected && errno != EINTR) break;
    }
    if (!connected) {
      Tell(kUnreachable, "the keeper of the shared file at " + socket_ + " gives no answer (" + std::strerror(errno) +
                             "); its file cannot be read or saved");
      return false;
    }
    struct ucred peer {};
    socklen_t n = sizeof peer;
    if (::getsockopt(fd.get(), SOL_SOCKET, SO_PEERCRED, &peer, &n) != 0 || n != sizeof peer ||
        std::find(trusted_.begin(), trusted_.end(), peer.uid) == trusted_.end()) {
      Tell(kStranger, "the socket " + socket_ + " is served by another account (uid " + std::to_string(peer.uid) +
                          ") than the keeper's; its file is not read or saved through it");
      return false;
    }
    return ::fcntl(fd.get(), F_SETFL, ::fcntl(fd.get(), F_GETFL) | O_NONBLOCK) == 0;
  }

  bool Ask(char kind, std::string_view fields, std::string& answer) {
    if (fields.size() + 1 > kKeeperRequestLimit) return false;  // too large to ask
    const Clock::time_point deadline = Clock::now() + std::chrono::seconds(kKeeperPatienceSeconds);
    Fd fd;
    if (!Connect(fd, deadline)) return false;
    // The request; a keeper that closed meanwhile may have answered already.
    const std::string request = EncodeFrame(kind, fields);
    for (std::size_t sent = 0; sent < request.size();) {
      const ssize_t n = ::send(fd.get(), request.data() + sent, request.size() - sent, MSG_NOSIGNAL);
      if (n > 0) sent += static_cast<std::size_t>(n);
      else if (n < 0 && errno == EAGAIN && Await(fd.get(), POLLOUT, deadline)) continue;
      else if (n < 0 && errno == EINTR) continue;
      else break;
    }
    // The whole answer within what is left of the deadline.
    std::string in;
    for (;;) {
      const FrameScan scan = ScanFrame(in, kKeeperAnswerLimit);
      if (scan.state == FrameScan::Whole) {
        answer.assign(scan.body);
        break;
      }
      char buf[65536];
      ssize_t n = -1;
      const bool more = scan.state == FrameScan::More;
      if (more && Await(fd.get(), POLLIN, deadline)) n = ::recv(fd.get(), buf, sizeof buf, 0);
      if (more && n < 0 && (errno == EINTR || errno == EAGAIN) && Left(deadline) > 0) continue;
      if (n <= 0) {
        Tell(kNoAnswer, "the keeper of the shared file has gone or gives no answer; its file cannot be read or saved");
        return false;
      }
      in.append(buf, static_cast<std::size_t>(n));
    }
    if (answer == "B") {
      Tell(kBusy,
           "the keeper of the shared file takes no more connections of this player at once; "
           "its file cannot be read or saved now");
      return false;
    }
    return true;
  }

  const std::string socket_;
  const std::vector<uid_t> trusted_;
  Fd held_;
  std::set<Trouble> told_;
};

}  // namespace

void ConnectKeeper(const std::string& socketPath, const std::string& path, std::vector<uid_t> trusted, int held) {
  RouteIniFile(path, std::make_shared<KeeperClient>(socketPath, std::move(trusted), held));
}
