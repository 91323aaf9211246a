// Saves through the keeper under faults: the game or its keeper killed at
// a random instant while it saves, and eight copies saving at once each
// through a keeper of its own. The file is always one that some save left
// complete, and it stays the file the installation made (never replaced).

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

#include "platform/Keeper.h"
#include "tests/fault/FaultSupport.h"
#include "tests/support/QuorlFixture.h"

namespace quorlx_test {
namespace {

using namespace Unit1;
using namespace quorlx_fault;

const char* const kOther = "; kept\n[bert]\nlaut=0\nfarbe=blau\n";

class KeeperSaves : public QuorlTest {
 protected:
  void SetUp() override {
    QuorlTest::SetUp();
    // As the package leaves the folder: the file and its companion exist.
    WriteText(File(), kOther);
    WriteText(shared_ / "QuorlX.mrk.journal", "");
    ASSERT_EQ(stat(File().c_str(), &made_), 0);
    // Keepers whose game was killed are reaped here.
    ASSERT_EQ(prctl(PR_SET_CHILD_SUBREAPER, 1), 0);
    Start();
    Application->ProcessMessages();
  }
  void TearDown() override {
    prctl(PR_SET_CHILD_SUBREAPER, 0);
    QuorlTest::TearDown();
  }
  SharedIniPlace Place() const { return {shared_.string(), "QuorlX.mrk", geteuid()}; }

  // The same file, and nothing else in the folder.
  void ExpectTheInstalledFile() {
    struct stat st {};
    ASSERT_EQ(stat(File().c_str(), &st), 0);
    EXPECT_EQ(st.st_ino, made_.st_ino);
    EXPECT_EQ(st.st_uid, made_.st_uid);
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(shared_)) names.push_back(e.path().filename().string());
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{"QuorlX.mrk", "QuorlX.mrk.journal"}));
  }

  struct stat made_ {};
};

// kill -9 of the saving game or of its keeper, at a random instant of a
// run of saves: the file holds the list of one complete save, no older
// than the one before and at most the one under way, and the options of
// that save or the one before.
TEST_F(KeeperSaves, AKilledGameOrKeeperLeavesTheOldOrTheNewFile) {
  const int trials = EnvCount("QUORLX_FAULT_KILLS", 100);
  const unsigned seed = std::random_device{}();
  SCOPED_TRACE("seed " + std::to_string(seed));
  std::mt19937 rng(seed);
  // The file as a first save through the keeper left it.
  std::string start = kOther;
  start += "[Beste]\n";
  for (int i = 1; i <= 10; ++i) start += "b" + IntToStr(i) + "=" + Format("%.3d", 100 - i) + " c1r0\n";
  start += "[carla]\nlaut=0\nhund=0\nviel=0\nohne=0\nschnell=0\n";
  WriteText(File(), start);
  long lastList = 0;
  int lastOpt = 0;
  for (int trial = 1; trial <= trials; ++trial) {
    const bool killKeeper = trial % 2 == 0;
    int done[2], told[2];
    ASSERT_EQ(pipe(done), 0);
    ASSERT_EQ(pipe(told), 0);
    const long first = lastList + 1;
    const pid_t game = fork();
    ASSERT_GE(game, 0);
    if (game == 0) {
      close(done[0]);
      close(told[0]);
      const pid_t keeper = StartKeeper(Place(), [] { return std::string("carla"); });
      if (write(told[1], &keeper, sizeof keeper) != sizeof keeper) _exit(3);
      benutzer = "carla";
      try {
        for (long r = first;; ++r) {
          SetTaggedRows(form_, 1, r);
          bester = r % 2 == 0;
          form_->bestschreiben(false);
          SetTaggedOptions(r);
          form_->schreiben();
          const char byte = 1;
          if (write(done[1], &byte, 1) != 1) _exit(3);
        }
      } catch (...) {
        _exit(2);  // the keeper was killed under the save
      }
    }
    close(done[1]);
    close(told[1]);
    pid_t keeper = -1;
    ASSERT_EQ(read(told[0], &keeper, sizeof keeper), static_cast<ssize_t>(sizeof keeper));
    close(told[0]);
    char byte;
    long reported = first - 1;
    for (int k = static_cast<int>(rng() % 3); k > 0; --k)
      if (read(done[0], &byte, 1) == 1) ++reported;
    volatile unsigned spin = 0;
    for (unsigned k = rng() % 400000; k > 0; --k) spin = spin + 1;
    kill(killKeeper ? keeper : game, SIGKILL);
    kill(game, SIGKILL);
    ASSERT_EQ(waitpid(game, nullptr, 0), game);
    ASSERT_EQ(waitpid(keeper, nullptr, 0), keeper) << "the keeper is not this test's to wait for";
    while (read(done[0], &byte, 1) == 1) ++reported;
    close(done[0]);

    // What the next one to come finds: a save killed in the file itself
    // left its companion complete, which goes in first.
    ASSERT_TRUE(ReadSharedIni(Place())) << "trial " << trial;
    const std::string path = File().string();
    const std::string tag = ListTag(StoredRows(path));
    ASSERT_NE(tag, "") << "trial " << trial << ": a mixed list\n" << ReadText(File());
    const long list = std::atol(tag.c_str() + 3);
    ASSERT_GE(list, lastList) << "trial " << trial << ": an older list came back";
    ASSERT_LE(list, reported + 1) << "trial " << trial;
    const int opt = OptionsRound(path, "carla");
    // Until a trial has saved a whole round, the options may still be the
    // ones found after the trial before.
    ASSERT_TRUE(opt == list % 200 || opt == (list + 199) % 200 || (list <= first && opt == lastOpt))
        << "trial " << trial << ": options " << opt << " with list " << list << ", before " << lastList << "/"
        << lastOpt << (killKeeper ? ", the keeper killed" : ", the game killed");
    ASSERT_NE(ReadText(File()).find(kOther), std::string::npos) << "trial " << trial;
    lastList = list;
    lastOpt = opt;
  }
  ExpectTheInstalledFile();
}

// Eight copies, each with its own keeper and player, save their options
// and the best list at once, each reading the list before it saves. Every
// save is done (none waits too long for the lock), every list read is one
// that a copy saved whole, and no copy's options are lost.
TEST_F(KeeperSaves, EightCopiesSavingThroughTheirKeepersLoseNothing) {
  const int copies = 8;
  const int saves = EnvCount("QUORLX_FAULT_SAVES", 25);
  std::vector<pid_t> children;
  for (int c = 1; c <= copies; ++c) {
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      int failure = 0;
      benutzer = "copy" + std::to_string(c);
      const std::string name = benutzer;
      StartKeeper(Place(), [name] { return name; });
      try {
        for (long r = 1; r <= saves && !failure; ++r) {
          form_->bestlesen();
          std::vector<std::string> read;
          for (int i = 1; i <= 10; ++i) read.push_back(Row(form_, i)->Caption());
          const bool fresh = read == std::vector<std::string>(10, "000 ***************");
          if (!fresh && ListTag(read).empty()) failure = 10;
          SetTaggedRows(form_, c, r);
          bester = true;
          form_->bestschreiben(false);
          SetTaggedOptions(r);
          form_->schreiben();
        }
      } catch (...) {
        failure = 11;
      }
      _exit(failure);
    }
    children.push_back(child);
  }
  for (pid_t child : children) {
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0)
        << "copy " << child << ": " << (WEXITSTATUS(status) == 10 ? "read a mixed list" : "a save was refused");
  }
  // Their keepers end with them.
  while (waitpid(-1, nullptr, 0) > 0) {
  }
  const std::string path = File().string();
  const std::string text = ReadText(File());
  EXPECT_NE(text.find(kOther), std::string::npos) << text;
  const std::string tag = ListTag(StoredRows(path));
  EXPECT_NE(tag, "") << text;
  EXPECT_EQ(tag.substr(tag.find('r')), "r" + std::to_string(saves)) << "the last list is a last save";
  for (int c = 1; c <= copies; ++c)
    EXPECT_EQ(OptionsRound(path, "copy" + std::to_string(c)), saves % 200) << "copy" << c;
  TIniFile ini(path);
  EXPECT_EQ(ini.ReadString("Beste", "User", "").rfind("copy", 0), 0u);
  ExpectTheInstalledFile();
}

}  // namespace
}  // namespace quorlx_test
