// Saves under faults: a copy killed at a random instant while it saves,
// and eight copies saving the best list and their options at once. The
// file is always one that some save left complete.

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

#include "tests/fault/FaultSupport.h"
#include "tests/support/QuorlFixture.h"

namespace quorlx_test {
namespace {

using namespace Unit1;
using namespace quorlx_fault;

const char* const kOther = "; kept\n[bert]\nlaut=0\nfarbe=blau\n";

std::vector<std::string> Entries(const fs::path& dir) {
  std::vector<std::string> names;
  for (const auto& e : fs::directory_iterator(dir)) names.push_back(e.path().filename().string());
  return names;
}

class Saves : public GameTest {
 protected:
  void SetUp() override {
    QuorlTest::SetUp();
    Start();
    Application->ProcessMessages();
  }
};

// kill -9 at a random instant of a run of saves: the file holds the list
// and the options of one complete save, the newest or the one before, and
// the next save leaves no temporary file behind.
TEST_F(Saves, AKilledSaveLeavesTheOldOrTheNewFile) {
  const int trials = EnvCount("QUORLX_FAULT_KILLS", 200);
  benutzer = "carla";
  WriteText(File(), kOther);
  form_->bestlesen();
  SetTaggedRows(form_, 0, 0);
  SetTaggedOptions(0);
  form_->bestschreiben(false);
  form_->schreiben();

  const unsigned seed = std::random_device{}();
  SCOPED_TRACE("seed " + std::to_string(seed));
  std::mt19937 rng(seed);
  long completed = 0;  // the last round whose both saves a child reported
  long lastList = 0;   // the round of the list found after the last trial
  int lastOpt = 0;     // the round of the options found after the last trial
  for (int trial = 1; trial <= trials; ++trial) {
    int done[2];
    ASSERT_EQ(pipe(done), 0);
    const long first = std::max(completed, lastList) + 1;
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      close(done[0]);
      SaveRoundsUntilKilled(form_, first, done[1]);
    }
    close(done[1]);
    long reported = WaitForARandomInstant(rng, done[0], first - 1);
    char byte;
    kill(child, SIGKILL);
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFSIGNALED(status)) << "the saving copy ended by itself: " << status;
    while (read(done[0], &byte, 1) == 1) ++reported;
    close(done[0]);
    if (reported >= first) completed = reported;

    // The list of one whole save, no older than before, at most the one
    // the child was in; the options of that round or the one before.
    const std::string path = File().string();
    const std::string tag = ListTag(StoredRows(path));
    ASSERT_NE(tag, "") << "trial " << trial << ": a mixed list\n" << ReadText(File());
    const long list = tag == "c0r0" ? 0 : std::atol(tag.c_str() + 3);
    ASSERT_GE(list, lastList) << "trial " << trial << ": an older list came back";
    ASSERT_LE(list, reported + 1) << "trial " << trial;
    // Until the copy has saved a whole round, the options may still be
    // those found after the last trial: a copy killed between the two saves
    // of its first round leaves them beside that round's list.
    const int opt = OptionsRound(path, "carla");
    ASSERT_TRUE(opt == list % 200 || opt == (list + 199) % 200 || (reported < first && opt == lastOpt))
        << "trial " << trial << ": options torn or lost: " << opt << " with list " << list << " first " << first
        << " last " << lastList << "/" << lastOpt << " reported " << reported;
    ASSERT_NE(ReadText(File()).find(kOther), std::string::npos) << "trial " << trial;
    lastList = list;
    lastOpt = opt;

    // The next save sweeps whatever the killed copy left.
    form_->bestlesen();
    form_->bestschreiben(false);
    ASSERT_EQ(Entries(shared_), std::vector<std::string>{"QuorlX.mrk"}) << "trial " << trial;
  }
}

// Two copies of the game on one file, each played to the list through
// the window: both place one point on the same rank, then A confirms
// "anna" and B "bert" after it. Both entries are kept, placed by the
// list's rule into the list as it was at each save (an equal score stays
// above), and "User" goes to whoever landed on rank 1 then.
TEST_F(Saves, TwoGamesOnOneFileKeepBothEntries) {
  const std::string free = "000 ***************";
  struct Case {
    const char* what;
    std::string rows;                 // section "Beste" before
    std::vector<std::string> stored;  // the ten rows after both saves
    std::string user;                 // "User" after them
  };
  const Case cases[] = {
      {"below two entries",
       "b1=050 Cleo\nb2=020 Dora\n",
       {"050 Cleo", "020 Dora", "001 Anna", "001 Bert", free, free, free, free, free, free},
       ""},
      {"on an empty list", "", {"001 Anna", "001 Bert", free, free, free, free, free, free, free, free}, "anna"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Stop();
    WriteText(File(), "[Beste]\n" + c.rows + kOther);
    Start();
    Application->ProcessMessages();
    int toA[2], toB[2];
    ASSERT_EQ(pipe(toA), 0);
    ASSERT_EQ(pipe(toB), 0);
    const pid_t copyB = fork();
    ASSERT_GE(copyB, 0);
    if (copyB == 0) {
      close(toA[0]);
      close(toB[1]);
      int failure = 0;
      benutzer = "bert";
      PlayGame(false);
      if (!form_->Edit1->Visible()) failure = 10;
      char byte = 1;
      if (write(toA[1], &byte, 1) != 1 || read(toB[0], &byte, 1) != 1) _exit(11);  // list open; A saved
      backend_->Type("bert").Key(VK_RETURN);
      backend_->RunScript();
      if (form_->Panel2->Visible() || !backend_->Messages().empty()) failure = 12;
      // The list shows what was saved.
      ClickOn(form_->liste);
      for (int i = 1; i <= 10 && !failure; ++i)
        if (Row(form_, i)->Caption() != c.stored[i - 1]) failure = 13;
      _exit(failure);
    }
    close(toA[1]);
    close(toB[0]);
    benutzer = "anna";
    PlayGame(false);
    ASSERT_TRUE(form_->Edit1->Visible());
    char byte = 0;
    ASSERT_EQ(read(toA[0], &byte, 1), 1) << "copy B did not reach the list";
    backend_->Type("anna").Key(VK_RETURN);
    backend_->RunScript();
    EXPECT_FALSE(form_->Panel2->Visible());
    ASSERT_EQ(write(toB[1], &byte, 1), 1);
    int status = 0;
    ASSERT_EQ(waitpid(copyB, &status, 0), copyB);
    close(toA[0]);
    close(toB[1]);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0)
        << "copy B: " << (WEXITSTATUS(status) == 13 ? "its list showed other rows than were saved" : "failed") << " ("
        << status << ")";
    EXPECT_EQ(StoredRows(File().string()), c.stored) << ReadText(File());
    EXPECT_EQ(TIniFile(File().string()).ReadString("Beste", "User", ""), c.user);
    EXPECT_NE(ReadText(File()).find(kOther), std::string::npos);
  }
}

// Eight copies save their options and best-list entries at once, each
// game's entry placed on the list it read. No entry is lost: every entry
// that fewer than ten others match or beat is in the final list, in the
// list's order, and no copy's options section is lost.
TEST_F(Saves, EightCopiesSavingAtOnceLoseNothing) {
  WriteText(File(), kOther);
  SaveFromCopiesAtOnce(form_, File().string(), 8, EnvCount("QUORLX_FAULT_SAVES", 25), [](int) {});
  EXPECT_NE(ReadText(File()).find(kOther), std::string::npos);
  EXPECT_EQ(Entries(shared_), std::vector<std::string>{"QuorlX.mrk"});
}

}  // namespace
}  // namespace quorlx_test
