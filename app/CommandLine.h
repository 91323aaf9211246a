// The program's command line: the usual help and version options and the
// window's scale. Without arguments the game starts as it always has.
#pragma once

#include <string>
#include <vector>

struct CommandLine {
  enum Action { Run, Help, Version, Wrong };
  Action action = Run;
  int scale = 1;       // every window pixel shown as scale x scale pixels
  bool speak = false;  // --sprechen: the game's phrases through the speech server
  bool calm = false;   // --ruhig: less motion (the win display does not flash)
  std::string error;   // Wrong: what was wrong, for one line on stderr
};

// The arguments after the program's name.
CommandLine ParseCommandLine(const std::vector<std::string>& args);

// The text --help prints (and, on stderr, a wrong argument).
std::string UsageText();
