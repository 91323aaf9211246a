#include "app/CommandLine.h"

namespace {

// Scales are read as one digit, so this cannot go above 9; the messages and the usage text spell
// out the 4 themselves.
constexpr int kMaxScale = 4;

// "1" .. "4" and nothing else.
bool ParseScale(const std::string& text, int* scale) {
  if (text.size() != 1 || text[0] < '1' || text[0] > '0' + kMaxScale) return false;
  *scale = text[0] - '0';
  return true;
}

}  // namespace

CommandLine ParseCommandLine(const std::vector<std::string>& args) {
  CommandLine cl;
  auto wrong = [&cl](std::string error) {
    cl.action = CommandLine::Wrong;
    cl.error = std::move(error);
    return cl;
  };
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string& a = args[i];
    if (a == "-h" || a == "--help") {
      cl.action = CommandLine::Help;
      return cl;
    }
    if (a == "-V" || a == "--version") {
      cl.action = CommandLine::Version;
      return cl;
    }
    if (a == "--sprechen") {
      cl.speak = true;
      continue;
    }
    if (a == "--ruhig") {
      cl.calm = true;
      continue;
    }
    std::string value;
    if (a == "--scale") {
      if (i + 1 >= args.size()) return wrong("--scale needs a number from 1 to 4");
      value = args[++i];
    } else if (a.rfind("--scale=", 0) == 0) {
      value = a.substr(8);
    } else {
      return wrong("unknown argument \"" + a + "\"");
    }
    if (!ParseScale(value, &cl.scale)) return wrong("--scale takes a number from 1 to 4, not \"" + value + "\"");
  }
  return cl;
}

std::string UsageText() {
  return "Usage: quorlx [--scale N] [--sprechen] [--ruhig]\n"
         "A memory game: the computer lights the fields of a round board one\n"
         "after another, and you repeat the growing sequence.\n"
         "\n"
         "  --scale N      show the window N times as large (N = 1 to 4; default 1)\n"
         "  --sprechen     say what happens in the game through the speech server\n"
         "                 (speech-dispatcher), for playing by ear\n"
         "  --ruhig        less motion: the win display shows the board steadily\n"
         "                 instead of flashing\n"
         "  -h, --help     show this help and end\n"
         "  -V, --version  show the version and end\n"
         "\n"
         "Keys in the window:\n"
         "  1 2 3 4 5      press the green, red, yellow, blue or brown field\n"
         "                 (main row or keypad; 5 only with five fields)\n"
         "  Enter, Space   start a game\n"
         "  Escape         stop the game\n"
         "\n"
         "On a Wayland desktop the window opens through XWayland when an X display\n"
         "is there too; SDL_VIDEODRIVER=wayland shows it natively (SDL_VIDEODRIVER=x11\n"
         "asks for XWayland).\n";
}
