// QuorlX in a web page: the program's start in the browser. The page has
// no command line and no login; the settings file lives in the browser's
// storage. When the player closes the game, the page offers a new start.
#include <cstdio>
#include <cstdlib>
#include <string>

#include "app/Unit1.h"
#include "platform/Resources.h"
#include "platform/web/WebBackend.h"
#include "platform/web/WebStorage.h"

int main() {
  // Where the refusal box of a save says the file lies.
  setenv("XDG_DATA_HOME", "/Browserspeicher", 1);
  InitPlatform(CreateWebBackend());
  std::string fonts = CheckFonts();
  if (!fonts.empty()) {
    std::fprintf(stderr, "quorlx: %s\n", fonts.c_str());
    CurrentBackend().ShowMessage("QuorlX", fonts);
    return 1;
  }
  UseBrowserStorage();
  RegisterEmbeddedResources();
  Application->Initialize();
  Application->MainFormOnTaskBar = true;
  // On purpose: the window's caption, from its layout, stays "Lurben".
  Application->SetTitle("QuorlX");
  Application->CreateForm(Unit1::FormQuorl);
  Application->Run();
  ShutdownPlatform();
  ShowGameEnded();
  return 0;
}
