// The whole game on the console backend, in real time: a key starts a
// game, the computer plays the first level's tone, the end of the input
// closes the window and the game's run returns.
#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <regex>
#include <string>
#include <thread>

#include "app/Run.h"
#include "backends/console/ConsoleBackend.h"
#include "settings/SharedFolder.h"
#include "toolkit/Forms.h"

namespace {

namespace fs = std::filesystem;

TEST(ConsoleBackend, RunsAGameFromItsKeysToItsClose) {
  const fs::path dir = fs::temp_directory_path() / ("quorlx-console-" + std::to_string(getpid()));
  fs::create_directories(dir / "shared");
  setenv("HOME", dir.c_str(), 1);
  setenv("XDG_DATA_HOME", (dir / "data").c_str(), 1);
  Unit1::SetSharedFolderForTests((dir / "shared").string());

  int keys[2];
  ASSERT_EQ(pipe(keys), 0);
  std::FILE* out = std::tmpfile();
  ASSERT_NE(out, nullptr);
  InitPlatform(CreateConsoleBackend(keys[0], out));
  // Enter starts a game; the computer's first tone follows its countdown
  // within about two seconds; then the input ends.
  std::thread player([w = keys[1]] {
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    EXPECT_EQ(write(w, "\n", 1), 1);
    std::this_thread::sleep_for(std::chrono::milliseconds(3000));
    close(w);
  });
  const auto start = std::chrono::steady_clock::now();
  RunQuorl();
  const auto ran = std::chrono::steady_clock::now() - start;
  player.join();
  close(keys[0]);

  std::string said;
  std::rewind(out);
  for (int c; (c = std::fgetc(out)) != EOF;) said += static_cast<char>(c);
  std::fclose(out);
  Unit1::SetSharedFolderForTests("");
  fs::remove_all(dir);

  // The tone of one of the four fields (N1 to N4: the tone set of a first
  // start), heard before the close.
  EXPECT_TRUE(std::regex_search(said, std::regex("(^|\n)sound N[1-4]\n", std::regex::icase))) << said;
  EXPECT_GE(ran, std::chrono::milliseconds(3300)) << "the run ended before its input did";
  EXPECT_LT(ran, std::chrono::seconds(20)) << "the end of the input did not close the game";
}

}  // namespace
