// QuorlX: the program's start.
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

#include "app/CommandLine.h"
#include "app/Run.h"
#include "app/Unit1.h"
#include "base/Login.h"
#include "backends/sdl/SdlBackend.h"
#include "settings/FileKeys.h"
#include "settings/SharedFolder.h"

// The socket of the keeper of the shared file, and the accounts that may
// serve it: root's service manager, which listens on it, or the keeper's
// own account. Test builds only may name another socket, and the account
// of a keeper of the test's own; the installed program has no such way.
namespace {
std::string KeeperSocket() {
#ifdef QUORLX_TEST_KEEPER
  if (const char* socket = std::getenv("QUORLX_TEST_KEEPER_SOCKET")) return socket;
#endif
  return Unit1::kKeeperSocket;
}
std::vector<uid_t> KeeperAccounts() {
  std::vector<uid_t> trusted = {0};
  if (const std::optional<uid_t> keeper = UserIdOf(Unit1::kKeeperAccount)) trusted.push_back(*keeper);
#ifdef QUORLX_TEST_KEEPER
  if (const char* uid = std::getenv("QUORLX_TEST_KEEPER_UID")) trusted.push_back(static_cast<uid_t>(std::atol(uid)));
#endif
  return trusted;
}
}  // namespace

int main(int argc, char** argv) {
  CommandLine cl = ParseCommandLine(std::vector<std::string>(argv + 1, argv + argc));
  switch (cl.action) {
    case CommandLine::Help: std::fputs(UsageText().c_str(), stdout); return 0;
    case CommandLine::Version: std::printf("quorlx %s\n", QUORLX_VERSION); return 0;
    case CommandLine::Wrong: std::fprintf(stderr, "quorlx: %s\n%s", cl.error.c_str(), UsageText().c_str()); return 2;
    case CommandLine::Run: break;
  }
  auto backend = CreateSdlBackend(cl.scale, cl.speak, cl.calm);
  if (!backend) return 1;
  std::string fonts = CheckFonts();
  if (!fonts.empty()) {
    ReportStartFailure(fonts);
    return 1;
  }
  Unit1::ReachSharedFile(KeeperSocket(), KeeperAccounts());
  InitPlatform(std::move(backend));
  RunQuorl();
  return 0;
}
