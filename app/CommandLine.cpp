#include "app/CommandLine.h"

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
    return wrong("unknown argument \"" + a + "\"");
  }
  return cl;
}

std::string UsageText() {
  return "Usage: quorlx [OPTION]\n"
         "A memory game: the computer lights the fields of a round board one\n"
         "after another, and you repeat the growing sequence.\n"
         "\n"
         "  -h, --help     show this help and end\n"
         "  -V, --version  show the version and end\n"
         "\n"
         "Keys in the window:\n"
         "  1 2 3 4 5      press the green, red, yellow, blue or brown field\n"
         "                 (main row or keypad; 5 only with five fields)\n"
         "  Enter, Space   start a game\n"
         "  Escape         stop the game\n";
}
