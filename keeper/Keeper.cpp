#include "keeper/Keeper.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <optional>
#include <string_view>

#include "keeper/Frame.h"
#include "keeper/KeeperClient.h"

using namespace ini;

namespace {

// ---------------------------------------------------------------- the keeper

// Every report of the keeper, one line each.
void Say(const std::string& what) { std::fprintf(stderr, "quorlx keeper: %s\n", what.c_str()); }

// Answers requests until the game's end closes. A refusal because of the
// player's login is said once.
[[noreturn]] void Serve(int fd, const SharedIniPlace& place, const SharedFileKeys& keys, const std::string& login) {
  std::string body;
  bool loginTold = false;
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
      sent = content ? SendFrame(fd, 'F', Referee(keys, login).Readable(*content)) : SendFrame(fd, 'N', "");
    } else if (kind == 'U') {
      const std::optional<TIniChanges> changes = TIniChanges::Decode(std::string_view(body).substr(1));
      if (!changes) Say("an update it does not understand was refused");
      Referee referee(keys, login);
      const IniUpdate done = changes ? UpdateSharedIni(place, *changes, &referee) : IniUpdate::Refused;
      if (const std::optional<Refusal>& why = referee.Why(); why && !(why->aboutLogin && loginTold)) {
        Say(why->why);
        loginTold = loginTold || why->aboutLogin;
      }
      sent = SendFrame(fd, done == IniUpdate::Done ? 'Y' : done == IniUpdate::Changed ? 'C' : 'N', "");
    } else {
      Say("a request it does not understand was refused");
      sent = SendFrame(fd, 'N', "");
    }
    if (!sent) std::_Exit(0);
  }
}

}  // namespace

[[noreturn]] void ServeKeeper(int fd, const SharedIniPlace& place, const SharedFileKeys& keys, const std::string& login) {
  Serve(fd, place, keys, login);
}

pid_t ForkKeeper(const SharedIniPlace& place, const SharedFileKeys& keys, const std::function<std::string()>& loginName,
                 int& gameEnd) {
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
    Serve(3, place, keys, loginName());
  }
  ::close(ends[1]);
  gameEnd = ends[0];
  return pid;
}

pid_t StartKeeper(const SharedIniPlace& place, const SharedFileKeys& keys,
                  const std::function<std::string()>& loginName) {
  int fd = -1;
  const pid_t pid = ForkKeeper(place, keys, loginName, fd);
  RouteThroughKeeper(place.folder + "/" + place.name, fd);
  return pid;
}
