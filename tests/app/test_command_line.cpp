// The command line: help, version, the window's scale, speech and less
// motion, and what is refused.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/CommandLine.h"

TEST(CommandLine, ActionsAndScales) {
  struct Case {
    std::vector<std::string> args;
    CommandLine::Action action;
    int scale;
    bool speak = false, calm = false;
  };
  const Case cases[] = {
      {{}, CommandLine::Run, 1},
      {{"--sprechen"}, CommandLine::Run, 1, true, false},
      {{"--ruhig", "--scale", "2"}, CommandLine::Run, 2, false, true},
      {{"--sprechen", "--ruhig"}, CommandLine::Run, 1, true, true},
      {{"--sprechen=ja"}, CommandLine::Wrong, 1},
      {{"--help"}, CommandLine::Help, 1},
      {{"-h"}, CommandLine::Help, 1},
      {{"--version"}, CommandLine::Version, 1},
      {{"-V"}, CommandLine::Version, 1},
      {{"--scale", "1"}, CommandLine::Run, 1},
      {{"--scale", "2"}, CommandLine::Run, 2},
      {{"--scale=4"}, CommandLine::Run, 4},
      {{"--scale", "3", "--help"}, CommandLine::Help, 3},
      {{"--scale"}, CommandLine::Wrong, 1},
      {{"--scale", "0"}, CommandLine::Wrong, 1},
      {{"--scale", "5"}, CommandLine::Wrong, 1},
      {{"--scale", "-2"}, CommandLine::Wrong, 1},
      {{"--scale", "2x"}, CommandLine::Wrong, 1},
      {{"--scale="}, CommandLine::Wrong, 1},
      {{"-x"}, CommandLine::Wrong, 1},
      {{"--helpme"}, CommandLine::Wrong, 1},
      {{"game"}, CommandLine::Wrong, 1},
  };
  for (const Case& c : cases) {
    std::string shown;
    for (const std::string& a : c.args) shown += "[" + a + "]";
    CommandLine cl = ParseCommandLine(c.args);
    EXPECT_EQ(cl.action, c.action) << shown;
    if (c.action == CommandLine::Wrong) EXPECT_FALSE(cl.error.empty()) << shown;
    else EXPECT_EQ(cl.scale, c.scale) << shown;
    EXPECT_EQ(cl.speak, c.speak) << shown;
    EXPECT_EQ(cl.calm, c.calm) << shown;
  }
}
