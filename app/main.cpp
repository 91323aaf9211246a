// QuorlX: the program's start.
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "app/CommandLine.h"
#include "app/Run.h"
#include "app/Unit1.h"
#include "platform/GroupPrivilege.h"
#include "platform/ini/Keeper.h"
#include "platform/sdl/SdlBackend.h"
#include "settings/SharedFolder.h"

int main(int argc, char** argv) {
  // Before anything else runs: a setgid start leaves the group to the
  // keeper of the shared file, and the game gives it up entirely.
  if (StartedSetgid() && Unit1::SharedFolderExists())
    StartKeeper(Unit1::SharedFilePlace(), Unit1::benutzername);
#ifdef QUORLX_TEST_KEEPER
  // Test builds only: a keeper for a folder of the test's own, whose files
  // belong to whoever runs the test. The installed program has no such way.
  if (const char* folder = std::getenv("QUORLX_TEST_KEEPER_FOLDER")) {
    Unit1::SetSharedFolderForTests(folder);
    StartKeeper({folder, Unit1::kFileName, geteuid()}, Unit1::benutzername);
  }
#endif
  GiveUpGroup();
  CommandLine cl = ParseCommandLine(std::vector<std::string>(argv + 1, argv + argc));
  switch (cl.action) {
    case CommandLine::Help:
      std::fputs(UsageText().c_str(), stdout);
      return 0;
    case CommandLine::Version:
      std::printf("quorlx %s\n", QUORLX_VERSION);
      return 0;
    case CommandLine::Wrong:
      std::fprintf(stderr, "quorlx: %s\n%s", cl.error.c_str(), UsageText().c_str());
      return 2;
    case CommandLine::Run:
      break;
  }
  auto backend = CreateSdlBackend(cl.scale);
  if (!backend) return 1;
  std::string fonts = CheckFonts();
  if (!fonts.empty()) {
    ReportStartFailure(fonts);
    return 1;
  }
  InitPlatform(std::move(backend));
  RunQuorl();
  return 0;
}
