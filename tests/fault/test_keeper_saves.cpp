// Saves through the keeper under faults: the game or its keeper killed at
// a random instant while it saves, and eight copies saving at once each
// through a keeper of its own. The file is always one that some save left
// complete, and it stays the file the installation made (never replaced).

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

#include "keeper/Keeper.h"
#include "settings/FileKeys.h"
#include "tests/fault/FaultSupport.h"
#include "tests/support/QuorlFixture.h"

namespace quorlx_test {
namespace {

using namespace Unit1;
using namespace quorlx_fault;

const char* const kOther = "; kept\n[bert]\nlaut=0\nfarbe=blau\n";

// The game's keys with a list rule of these tests' own: a save makes a
// whole list of one tag (SetTaggedRows), which the keeper takes as one new
// entry on rank 1, so that a torn save shows as a mixed list.
const SharedFileKeys& TaggedLists() {
  static const SharedFileKeys keys = [] {
    SharedFileKeys k = Unit1::FileKeys();
    k.entryScore = [](const std::string& text) { return text.find(" c") == 3 ? 1 : 0; };
    k.place = [](std::vector<std::string>& rows, int, const std::string& entry) {
      for (int i = 1; i <= 10; ++i) rows[i - 1] = Format("%.3d", 100 - i) + entry.substr(3);
      return 1;
    };
    return k;
  }();
  return keys;
}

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
      const pid_t keeper = StartKeeper(Place(), TaggedLists(), [] { return std::string("carla"); });
      if (write(told[1], &keeper, sizeof keeper) != sizeof keeper) _exit(3);
      benutzer = "carla";
      SaveRoundsUntilKilled(form_, first, done[1]);  // status 2: the keeper was killed under a save
    }
    close(done[1]);
    close(told[1]);
    pid_t keeper = -1;
    ASSERT_EQ(read(told[0], &keeper, sizeof keeper), static_cast<ssize_t>(sizeof keeper));
    close(told[0]);
    long reported = WaitForARandomInstant(rng, done[0], first - 1);
    char byte;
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

// The keeper stopped in the middle of writing: a file size limit kills it
// (SIGXFSZ) as its write crosses a point inside what the save changes. At
// any such point the next one to come finds the old save or the new one,
// never a file whose first half is new and whose second half is old.
TEST_F(KeeperSaves, AKeeperCutOffInTheMiddleOfAWriteLeavesTheOldOrTheNewFile) {
  std::string old = kOther;
  old += "[Beste]\n";
  for (int i = 1; i <= 10; ++i) old += "b" + IntToStr(i) + "=" + Format("%.3d", 100 - i) + " c1r1\n";
  old += "[carla]\nlaut=1\nhund=1\nviel=1\nohne=1\nschnell=1\n";
  struct Cut {
    const char* name;
    const char* at;  // the cut lies just before this text of the file
    bool list;       // the save of the list, or of the options
  };
  const Cut cuts[] = {
      {"between the list's fifth and sixth rows", "b6=", true},
      {"between the player's hund and schnell", "schnell=", false},
  };
  for (const Cut& cut : cuts) {
    SCOPED_TRACE(cut.name);
    WriteText(File(), old);
    WriteText(shared_ / "QuorlX.mrk.journal", "");
    // The save of round 2 changes no length: its cut lies where the old one's does.
    const rlim_t at = old.find(cut.at);
    const pid_t game = fork();
    ASSERT_GE(game, 0);
    if (game == 0) {
      const struct rlimit limit = {at, at};
      if (setrlimit(RLIMIT_FSIZE, &limit) != 0) _exit(3);
      StartKeeper(Place(), TaggedLists(), [] { return std::string("carla"); });
      benutzer = "carla";
      bester = false;
      try {
        form_->bestlesen();
        if (cut.list) {
          SetTaggedRows(form_, 1, 2);
          form_->bestschreiben(false);
        } else {
          SetTaggedOptions(2);
          form_->schreiben();
        }
      } catch (...) {
        _exit(2);  // refused: the keeper is gone
      }
      _exit(0);
    }
    int status = 0, keeperStatus = 0;
    ASSERT_EQ(waitpid(game, &status, 0), game);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 2) << "the save was not refused: " << status;
    const pid_t keeper = waitpid(-1, &keeperStatus, 0);
    ASSERT_GT(keeper, 0);
    EXPECT_TRUE(WIFSIGNALED(keeperStatus) && WTERMSIG(keeperStatus) == SIGXFSZ) << keeperStatus;

    ASSERT_TRUE(ReadSharedIni(Place()));
    const std::string path = File().string();
    const std::string tag = ListTag(StoredRows(path));
    EXPECT_TRUE(tag == "c1r1" || (cut.list && tag == "c1r2")) << "a mixed list\n" << ReadText(File());
    const int opt = OptionsRound(path, "carla");
    EXPECT_TRUE(opt == 1 || (!cut.list && opt == 2)) << "torn options\n" << ReadText(File());
    EXPECT_NE(ReadText(File()).find(kOther), std::string::npos);
  }
  ExpectTheInstalledFile();
}

// Eight copies, each with its own keeper and player: every save is done
// (none waits too long for the lock) and nothing is lost.
TEST_F(KeeperSaves, EightCopiesSavingThroughTheirKeepersLoseNothing) {
  const SharedIniPlace place = Place();
  SaveFromCopiesAtOnce(form_, File().string(), 8, EnvCount("QUORLX_FAULT_SAVES", 25), [place](int c) {
    StartKeeper(place, Unit1::FileKeys(), [c] { return "copy" + std::to_string(c); });
  });
  // Their keepers ended with them.
  while (waitpid(-1, nullptr, 0) > 0) {}
  EXPECT_NE(ReadText(File()).find(kOther), std::string::npos);
  ExpectTheInstalledFile();
}

}  // namespace
}  // namespace quorlx_test
