// A shared file that could not be read (its keeper busy, refusing or
// gone) is not an empty file: the game plays with the defaults but never
// writes its options or a list entry over what it could not read.

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "ini/IniFile.h"
#include "ini/Transport.h"
#include "tests/support/QuorlFixture.h"

namespace quorlx_test {
namespace {

using namespace Unit1;

// The shared file's keeper, busy for the first `busyReads` reads (as while
// another game holds the file's lock), which reads and writes the file
// kept at `kept` otherwise and counts the updates it is asked for.
class BusyKeeper : public IniTransport {
 public:
  BusyKeeper(fs::path kept, int busyReads) : kept_(std::move(kept)), busyReads_(busyReads) {}
  std::optional<std::string> Read() override {
    if (busyReads_ > 0) {
      --busyReads_;
      return std::nullopt;
    }
    return ReadText(kept_);
  }
  IniUpdate Update(const TIniChanges& changes) override {
    ++updates;
    try {
      TIniFile(kept_.string()).UpdateFile(changes);
      return IniUpdate::Done;
    } catch (const EIniFileChanged&) {
      return IniUpdate::Changed;
    } catch (const EIniFileException&) {
      return IniUpdate::Refused;
    }
  }
  int updates = 0;

 private:
  fs::path kept_;
  int busyReads_;
};

class RefusedRead : public QuorlTest {
 protected:
  // The program started with the shared file holding `text`, reached
  // through a keeper that is busy for the first `busyReads` reads.
  void StartWith(const std::string& text, int busyReads) {
    fs::create_directory(tmp_.path() / "kept");
    WriteText(Kept(), text);
    keeper_ = std::make_shared<BusyKeeper>(Kept(), busyReads);
    RouteIniFile(File().string(), keeper_);
    Start();
  }
  void TearDown() override {
    RouteIniFile(File().string(), nullptr);
    QuorlTest::TearDown();
  }
  fs::path Kept() const { return tmp_.path() / "kept" / "QuorlX.mrk"; }
  std::string Refusal() const { return "In " + File().string() + " kann nicht geschrieben werden"; }

  std::shared_ptr<BusyKeeper> keeper_;
};

// The start's read is refused: the options in force are the defaults, and
// ok on the options panel gives the refusal instead of writing them over
// the five stored ones.
TEST_F(RefusedRead, AnOptionsSaveLeavesTheStoredOptionsAsTheyWere) {
  const std::string stored = "[" + benutzername() + "]\nviel=1\nohne=1\nschnell=2\nlaut=1\nhund=3\n";
  StartWith(stored, 1);  // the start's read
  EXPECT_TRUE(laut);
  EXPECT_EQ(hund, 0);
  EXPECT_FALSE(viel);
  EXPECT_EQ(schnell, 0);
  ClickOn(form_->werk);
  ASSERT_TRUE(form_->Panel1->Visible());
  ClickOn(form_->ok);
  EXPECT_EQ(backend_->Messages(), std::vector<std::string>{Refusal()});
  EXPECT_FALSE(form_->Panel1->Visible());
  EXPECT_EQ(keeper_->updates, 0);
  EXPECT_EQ(ReadText(Kept()), stored);
}

// The list's read is refused when the screen opens: the entry placed into
// the free rows shown is placed again into the file's own list when that
// can be read at the save, and refused when it cannot.
TEST_F(RefusedRead, AListEntryGoesOnlyIntoAListThatWasRead) {
  const std::string list = "[Beste]\nb1=050 Anna\nb2=020 Bert\nUser=anna\n";
  std::vector<std::string> placed = {"b1=050 Anna", "b2=020 Bert", "User=anna", "b3=007 Zoe"};
  for (int i = 4; i <= 10; ++i) placed.push_back("b" + std::to_string(i) + "=000 ***************");
  struct Case {
    const char* name;
    int busyReads;  // the start's, the screen's, the save's
    std::vector<std::string> after;
    std::size_t refusals;
  };
  const Case cases[] = {
      {"readable at the save", 2, placed, 0},
      {"refused at the save too", 3, {"b1=050 Anna", "b2=020 Bert", "User=anna"}, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    StartWith(list, c.busyReads);
    benutzer = "carla";
    punkte = 7;
    form_->showliste(true);
    Application->ProcessMessages();
    ASSERT_EQ(form_->b1->Caption(), "007") << "placed into the free rows shown";
    backend_->Type("zoe").Key(VK_RETURN);
    backend_->RunScript();
    EXPECT_EQ(SectionLines(ReadText(Kept()), "Beste"), c.after);
    EXPECT_EQ(backend_->Messages().size(), c.refusals);
    Stop();
  }
}

}  // namespace
}  // namespace quorlx_test
