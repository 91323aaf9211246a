#include "keeper/KeeperClient.h"

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>
#include <optional>
#include <string_view>

#include "keeper/Frame.h"
#include "keeper/Keeper.h"
#include "ini/Transport.h"

using namespace ini;

namespace {

class KeeperClient : public IniTransport {
 public:
  explicit KeeperClient(int fd) : fd_(fd) {
    if (fd_ < 0) return;
    // Neither an answer nor the room to ask holds the game for longer.
    const struct timeval patience = {kKeeperPatienceSeconds, 0};
    ::setsockopt(fd_, SOL_SOCKET, SO_RCVTIMEO, &patience, sizeof patience);
    ::setsockopt(fd_, SOL_SOCKET, SO_SNDTIMEO, &patience, sizeof patience);
  }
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
    std::fputs("quorlx: the keeper of the shared file has gone or gives no answer; its file cannot be read or saved\n",
               stderr);
    ::close(fd_);
    fd_ = -1;
    return false;
  }

  int fd_;
};

}  // namespace

void RouteThroughKeeper(const std::string& path, int fd) {
  RouteIniFile(path, std::make_shared<KeeperClient>(fd));
}

bool ConnectKeeper(const std::string& socketPath, const std::string& path) {
  int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  struct sockaddr_un addr {};
  addr.sun_family = AF_UNIX;
  bool connected = false;
  if (socketPath.size() >= sizeof addr.sun_path) errno = ENAMETOOLONG;
  else if (fd >= 0) {
    std::memcpy(addr.sun_path, socketPath.c_str(), socketPath.size() + 1);
    int r;
    while ((r = ::connect(fd, reinterpret_cast<const struct sockaddr*>(&addr), sizeof addr)) != 0 && errno == EINTR) {
    }
    connected = r == 0;
  }
  if (!connected) {
    std::fprintf(stderr, "quorlx: the keeper of the shared file at %s gives no answer (%s); its file cannot be read or saved\n",
                 socketPath.c_str(), std::strerror(errno));
    if (fd >= 0) ::close(fd);
    fd = -1;
  }
  RouteThroughKeeper(path, fd);
  return connected;
}
