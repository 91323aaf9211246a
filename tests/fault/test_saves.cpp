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

class Saves : public QuorlTest {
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
  SetTaggedRows(form_, 0, 0);
  SetTaggedOptions(0);
  WriteText(File(), kOther);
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

// Eight copies save their options and the best list at once, each reading
// the list before it saves. Every list read and the list at the end is
// one that a copy saved whole; no copy's options section is lost.
TEST_F(Saves, EightCopiesSavingAtOnceLoseNothing) {
  WriteText(File(), kOther);
  SaveFromCopiesAtOnce(form_, File().string(), 8, EnvCount("QUORLX_FAULT_SAVES", 25), [](int) {});
  EXPECT_NE(ReadText(File()).find(kOther), std::string::npos);
  EXPECT_EQ(Entries(shared_), std::vector<std::string>{"QuorlX.mrk"});
}

}  // namespace
}  // namespace quorlx_test
