// QuorlX: the program's start.
#include <cstdio>
#include <string>
#include <vector>

#include "app/CommandLine.h"
#include "app/Unit1.h"
#include "platform/GroupPrivilege.h"
#include "platform/Resources.h"
#include "platform/sdl/SdlBackend.h"

int main(int argc, char** argv) {
  // Before anything else runs: the games group only around the score file.
  DropGroupPrivilege();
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
  RegisterEmbeddedResources();
  Application->Initialize();
  Application->MainFormOnTaskBar = true;
  // On purpose: the window's caption, from its layout, stays "Lurben".
  Application->SetTitle("QuorlX");
  Application->CreateForm(Unit1::FormQuorl);
  Application->Run();
  ShutdownPlatform();
  return 0;
}
