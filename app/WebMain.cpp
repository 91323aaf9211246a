// QuorlX in a web page: the program's start in the browser. The page has
// no command line and no login; the settings file lives in the browser's
// storage. When the player closes the game, the page offers a new start.
#include <cstdio>
#include <cstdlib>
#include <string>

#include "app/Run.h"
#include "toolkit/Forms.h"
#include "toolkit/Graphics.h"
#include "backends/web/WebBackend.h"

int main() {
  // Where the refusal box of a save says the file lies.
  setenv("XDG_DATA_HOME", "/Browserspeicher", 1);
  InitPlatform(CreateWebBackend());
  std::string fonts = CheckFonts();
  if (!fonts.empty()) {
    std::fprintf(stderr, "quorlx: %s\n", fonts.c_str());
    CurrentBackend().ShowMessage("QuorlX", fonts, kPadPress);
    return 1;
  }
  UseBrowserStorage();
  RunQuorl();
  ShowGameEnded();
  return 0;
}
