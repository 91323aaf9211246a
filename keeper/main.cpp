// quorlx-keeper: the keeper of the shared best list, a service of an
// account of its own (keeper/Keeper.h).
//
//   quorlx-keeper FOLDER
//
// The service manager starts it when a game connects to the keeper's
// socket (packaging/quorlx-keeper.socket, Accept=no) and hands it the
// listening socket, the socket-activation way: descriptor 3, with
// LISTEN_FDS=1 and LISTEN_PID its own process id. It serves every game's
// connection itself and ends after a while without one; the socket stays
// with the service manager, which starts it again for the next game. It
// serves the file QuorlX.mrk of FOLDER, which it may use only while the
// file and its companion belong to the account it runs under. The player
// of a connection is its peer: her user id, looked up here in the user
// database. Its reports go to its own stderr, the service's journal.
#include <fcntl.h>
#include <signal.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "base/Login.h"
#include "keeper/Keeper.h"
#include "settings/FileKeys.h"
#include "settings/SharedFolder.h"

namespace {

constexpr int kListener = 3;

int Fail(const char* what) {
  std::fprintf(stderr, "quorlx-keeper: %s\n", what);
  return 2;
}

bool Is(const char* var, const std::string& value) {
  const char* v = std::getenv(var);
  return v && value == v;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2 || argv[1][0] != '/') return Fail("usage: quorlx-keeper FOLDER (an absolute path)");
  if (!Is("LISTEN_FDS", "1") || !Is("LISTEN_PID", std::to_string(getpid())))
    return Fail("no socket was handed over; the service manager starts it through its socket");
  int type = 0, domain = 0, listening = 0;
  socklen_t n = sizeof type;
  if (getsockopt(kListener, SOL_SOCKET, SO_TYPE, &type, &n) != 0 || type != SOCK_STREAM ||
      (n = sizeof domain, getsockopt(kListener, SOL_SOCKET, SO_DOMAIN, &domain, &n)) != 0 || domain != AF_UNIX ||
      (n = sizeof listening, getsockopt(kListener, SOL_SOCKET, SO_ACCEPTCONN, &listening, &n)) != 0 || !listening)
    return Fail("descriptor 3 is no listening local stream socket");
  unsetenv("LISTEN_FDS");
  unsetenv("LISTEN_PID");
  unsetenv("LISTEN_FDNAMES");
  fcntl(kListener, F_SETFL, fcntl(kListener, F_GETFL) | O_NONBLOCK);
  fcntl(kListener, F_SETFD, FD_CLOEXEC);
  signal(SIGPIPE, SIG_IGN);
  setvbuf(stderr, nullptr, _IOLBF, 0);
  std::string folder = argv[1];
  while (folder.size() > 1 && folder.back() == '/') folder.pop_back();
  const SharedIniPlace place{folder, Unit1::kFileName, geteuid()};
  const SharedFileKeys& keys = Unit1::FileKeys();
  KeeperLimits limits;
  limits.pace = true;
  limits.playLog = folder + "/" + Unit1::kFileName + ".times";
  return ServeKeepers(kListener, -1, place, keys, LoginNameOf, limits);
}
