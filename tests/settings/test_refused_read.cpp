// A settings file that could not be read (the shared file's keeper busy,
// refusing or gone; the player's own file unreadable or damaged) is not an
// empty file: the game plays with the defaults but never writes its
// options or a list entry over what it could not read.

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
    } catch (const EIniFileChanged&) { return IniUpdate::Changed; } catch (const EIniFileException&) {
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

// The player's own file, in her data folder, that could not be read at
// start (a folder in its place, a file over 1 MiB) and was put right
// while the game ran: ok on the options panel gives the refusal box and
// writes nothing, so the five stored options stay; a list entry goes into
// the list the file holds at the save, beside the options.
class OwnFileRefusedRead : public QuorlTest {
 protected:
  void SetUp() override {
    QuorlTest::SetUp();
    SetSharedFolderForTests("");  // no shared folder: the file is the player's own
  }
  fs::path Own() const { return tmp_.path() / "data" / "quorlx" / "QuorlX.mrk"; }
};

TEST_F(OwnFileRefusedRead, NothingIsWrittenOverWhatCouldNotBeRead) {
  const std::string options = "[" + benutzername() + "]\nlaut=0\nhund=2\nviel=1\nohne=1\nschnell=2\n";
  const std::string stored = "[Beste]\nb1=050 Anna\nb2=020 Bert\n" + options;
  struct Case {
    const char* name;
    void (*unreadable)(const fs::path&);
    bool listEntry;  // else options ok
  };
  auto folder = [](const fs::path& p) { fs::create_directory(p); };
  auto oversized = [](const fs::path& p) { WriteText(p, "[Beste]\n" + std::string(1024 * 1024, ';') + "\n"); };
  const Case cases[] = {
      {"a folder in its place, options ok", folder, false},
      {"a file over 1 MiB, options ok", oversized, false},
      {"a folder in its place, a list entry", folder, true},
      {"a file over 1 MiB, a list entry", oversized, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    fs::remove_all(Own().parent_path());
    fs::create_directories(Own().parent_path());
    c.unreadable(Own());
    Start();
    const std::string refusal = "In " + Own().string() + " kann nicht geschrieben werden";
    EXPECT_TRUE(laut);  // the defaults
    EXPECT_FALSE(viel);
    if (c.listEntry) {
      punkte = 7;
      form_->showliste(true);  // read while still unreadable: placed into free rows
      Application->ProcessMessages();
      ASSERT_EQ(form_->b1->Caption(), "007");
    }
    // Put right while the game runs.
    fs::remove_all(Own());
    WriteText(Own(), stored);
    if (c.listEntry) {
      backend_->Type("zoe").Key(VK_RETURN);
      backend_->RunScript();
      EXPECT_TRUE(backend_->Messages().empty());
      EXPECT_EQ(
          SectionLines(ReadText(Own()), "Beste"),
          (std::vector<std::string>{"b1=050 Anna", "b2=020 Bert", "b3=007 Zoe", "b4=000 ***************",
                                    "b5=000 ***************", "b6=000 ***************", "b7=000 ***************",
                                    "b8=000 ***************", "b9=000 ***************", "b10=000 ***************"}));
      EXPECT_EQ(SectionLines(ReadText(Own()), benutzername()), SectionLines(options, benutzername()));
    } else {
      ClickOn(form_->werk);
      ASSERT_TRUE(form_->Panel1->Visible());
      ClickOn(form_->ok);
      EXPECT_EQ(backend_->Messages(), std::vector<std::string>{refusal});
      EXPECT_FALSE(form_->Panel1->Visible());
      EXPECT_EQ(ReadText(Own()), stored);
    }
    Stop();
  }
}

}  // namespace
}  // namespace quorlx_test
