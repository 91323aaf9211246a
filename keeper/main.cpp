// quorlx-keeper: the keeper of the shared best list, a service of an
// account of its own (keeper/Keeper.h).
//
//   quorlx-keeper FOLDER
//
// The service manager starts one for each game that connects to the
// keeper's socket (packaging/quorlx-keeper.socket, Accept=yes) and hands
// it that one connection, the socket-activation way: descriptor 3, with
// LISTEN_FDS=1 and LISTEN_PID its own process id. It serves the file
// QuorlX.mrk of FOLDER, which it may use only while the file and its
// companion belong to the account it runs under. The player is the
// connection's peer: its user id, looked up here in the user database.
// Its reports go to its own stderr, the service's journal.
#include <signal.h>
#include <sys/socket.h>
#include <sys/time.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "base/Login.h"
#include "keeper/Keeper.h"
#include "settings/FileKeys.h"
#include "settings/SharedFolder.h"

namespace {

constexpr int kConnection = 3;
// A game that takes no answer for this long has gone as far as its
// keeper is concerned.
constexpr int kSendPatienceSeconds = 60;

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
    return Fail("no connection was handed over; the service manager starts it through its socket");
  int type = 0, domain = 0;
  socklen_t n = sizeof type;
  if (getsockopt(kConnection, SOL_SOCKET, SO_TYPE, &type, &n) != 0 || type != SOCK_STREAM ||
      (n = sizeof domain, getsockopt(kConnection, SOL_SOCKET, SO_DOMAIN, &domain, &n)) != 0 || domain != AF_UNIX)
    return Fail("descriptor 3 is no local stream connection");
  struct ucred peer {};
  n = sizeof peer;
  if (getsockopt(kConnection, SOL_SOCKET, SO_PEERCRED, &peer, &n) != 0 || n != sizeof peer)
    return Fail("the connection's peer cannot be told");
  unsetenv("LISTEN_FDS");
  unsetenv("LISTEN_PID");
  unsetenv("LISTEN_FDNAMES");
  const struct timeval patience = {kSendPatienceSeconds, 0};
  setsockopt(kConnection, SOL_SOCKET, SO_SNDTIMEO, &patience, sizeof patience);
  signal(SIGPIPE, SIG_IGN);
  std::string folder = argv[1];
  while (folder.size() > 1 && folder.back() == '/') folder.pop_back();
  ServeKeeper(kConnection, {folder, Unit1::kFileName, geteuid()}, Unit1::FileKeys(),
              Unit1::PlayerName(LoginNameOf(peer.uid)));
}
