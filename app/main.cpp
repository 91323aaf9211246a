// QuorlX: the program's start.
#include <cstdio>

#include "app/Unit1.h"
#include "platform/GroupPrivilege.h"
#include "platform/Resources.h"
#include "platform/sdl/SdlBackend.h"

int main() {
  // Before anything else runs: the games group only around the score file.
  DropGroupPrivilege();
  auto backend = CreateSdlBackend();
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
  Application->SetTitle("QuorlX");
  Application->CreateForm(Unit1::FormQuorl);
  Application->Run();
  ShutdownPlatform();
  return 0;
}
