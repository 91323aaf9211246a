// The score and settings file: where it lies, whose section holds the
// options, how the options and the best list are read and written.

#include <gtest/gtest.h>
#include <pwd.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "ini/IniFile.h"
#include "tests/support/QuorlFixture.h"
#include "tests/support/WriteBarrier.h"

namespace quorlx_test {
namespace {

using namespace Unit1;

const char* const kFree = "000 ***************";

struct Options {
  bool laut;
  int hund;
  bool viel;
  bool ohne;
  int schnell;
  friend bool operator==(const Options&, const Options&) = default;
};

std::ostream& operator<<(std::ostream& os, const Options& o) {
  return os << "{laut " << o.laut << ", hund " << o.hund << ", viel " << o.viel << ", ohne " << o.ohne << ", schnell "
            << o.schnell << "}";
}

Options Current() { return {laut, hund, viel, ohne, schnell}; }

TLabel* Row(TFormQuorl* f, int i) {
  TLabel* const rows[10] = {f->b1, f->b2, f->b3, f->b4, f->b5, f->b6, f->b7, f->b8, f->b9, f->b10};
  return rows[i - 1];
}

// A best-list section of ten rows as written by the program.
std::string BesteLines(const std::vector<std::string>& rows) {
  std::string s;
  for (int i = 1; i <= 10; ++i)
    s += "b" + std::to_string(i) + "=" + (i <= static_cast<int>(rows.size()) ? rows[i - 1] : kFree) + "\n";
  return s;
}

class SettingsFile : public QuorlTest {
 protected:
  void SetUp() override {
    QuorlTest::SetUp();
    Start();
    // The tests name the users themselves.
    benutzer = "carla";
  }
};

TEST_F(SettingsFile, NoFileGivesTheDefaultsAndWritesNothing) {
  EXPECT_EQ(inidatei, File().string());
  EXPECT_EQ(Current(), (Options{true, 0, false, false, 0}));
  listuser = "left over";
  form_->bestlesen();
  for (int i = 1; i <= 10; ++i) EXPECT_EQ(Row(form_, i)->Caption(), kFree) << "b" << i;
  EXPECT_EQ(listuser, "");
  Stop();  // the program ends
  EXPECT_FALSE(fs::exists(File()));
  EXPECT_FALSE(fs::exists(tmp_.path() / "data"));
}

TEST_F(SettingsFile, ReadsTheOptionsFromTheUsersSection) {
  struct Case {
    const char* lines;
    Options expected;
  };
  const Case cases[] = {
      {"", {true, 0, false, false, 0}},
      {"laut=0", {false, 0, false, false, 0}},
      {"laut=2", {true, 0, false, false, 0}},
      {"laut=leise", {true, 0, false, false, 0}},
      {"laut=", {true, 0, false, false, 0}},
      {"hund=0x2", {true, 2, false, false, 0}},
      {"hund=$2", {true, 2, false, false, 0}},
      {"hund=257", {true, 1, false, false, 0}},
      {"hund=Hund", {true, 0, false, false, 0}},
      {"hund=7", {true, 7, false, false, 0}},
      {"hund=-1", {true, 255, false, false, 0}},
      {"viel=1\nohne=1", {true, 0, true, true, 0}},
      {"viel=-3\nohne=nein", {true, 0, true, false, 0}},
      {"schnell=2", {true, 0, false, false, 2}},
      {"schnell=261", {true, 0, false, false, 5}},
      {"laut=0\nhund=1\nviel=1\nohne=1\nschnell=1", {false, 1, true, true, 1}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.lines);
    WriteText(File(), std::string("[carla]\n") + c.lines + "\n[Beste]\nb1=" + kFree + "\n");
    // Values that differ from every case, so that a key left unread shows.
    laut = false, hund = 99, viel = true, ohne = true, schnell = 99;
    form_->lesen();
    EXPECT_EQ(Current(), c.expected);
  }
}

TEST_F(SettingsFile, WritesTheFiveOptionsInOrderAndReadsThemBack) {
  laut = false, hund = 7, viel = true, ohne = true, schnell = 2;
  form_->schreiben();
  EXPECT_EQ(SectionLines(ReadText(File()), "carla"),
            (std::vector<std::string>{"laut=0", "hund=7", "viel=1", "ohne=1", "schnell=2"}));
  laut = true, hund = 0, viel = false, ohne = false, schnell = 0;
  form_->lesen();
  EXPECT_EQ(Current(), (Options{false, 7, true, true, 2}));
}

TEST_F(SettingsFile, ReadsTheRowsVerbatim) {
  WriteText(File(), "[Beste]\nb1=091 Anna\nb2=045 Bert Müller\nb3=\nb10=001 Z\nUser=anna\n");
  form_->bestlesen();
  EXPECT_EQ(form_->b1->Caption(), "091 Anna");
  EXPECT_EQ(form_->b2->Caption(), "045 Bert Müller");
  EXPECT_EQ(form_->b3->Caption(), "");  // present and empty is not missing
  for (int i = 4; i <= 9; ++i) EXPECT_EQ(Row(form_, i)->Caption(), kFree) << "b" << i;
  EXPECT_EQ(form_->b10->Caption(), "001 Z");
  EXPECT_EQ(listuser, "anna");

  // Read afresh at every opening: a key gone since then is gone here too.
  WriteText(File(), "[Beste]\nb1=003 Dora\n");
  form_->bestlesen();
  EXPECT_EQ(form_->b1->Caption(), "003 Dora");
  EXPECT_EQ(form_->b2->Caption(), kFree);
  EXPECT_EQ(listuser, "");
}

TEST_F(SettingsFile, TwoUsersShareTheListButKeepTheirOwnOptions) {
  const std::string anna = "[anna]\nlaut=0\nhund=1\n";
  WriteText(File(), "[Beste]\nb1=010 Anna\nUser=anna\n" + anna + "[bert]\nviel=1\nschnell=2\n");

  benutzer = "anna";
  form_->lesen();
  EXPECT_EQ(Current(), (Options{false, 1, false, false, 0}));
  form_->bestlesen();
  EXPECT_EQ(form_->b1->Caption(), "010 Anna");

  benutzer = "bert";
  form_->lesen();
  EXPECT_EQ(Current(), (Options{true, 0, true, false, 2}));
  form_->bestlesen();
  EXPECT_EQ(form_->b1->Caption(), "010 Anna");
  EXPECT_EQ(listuser, "anna");

  laut = false;
  form_->schreiben();
  const std::string text = ReadText(File());
  EXPECT_NE(text.find(anna), std::string::npos) << text;
  EXPECT_EQ(SectionLines(text, "bert"),
            (std::vector<std::string>{"viel=1", "schnell=2", "laut=0", "hund=0", "ohne=0"}));
}

TEST_F(SettingsFile, ClearingRemovesTheUserAndANewFirstRankAddsItLast) {
  const std::string after = "[anna]\nlaut=0\n";
  WriteText(File(), "[Beste]\n" + BesteLines({"091 Anna", "050 Bert"}) + "User=anna\n" + after);
  benutzer = "bert";
  form_->bestlesen();

  // An entry below rank 1 leaves "User" alone.
  form_->b3->SetCaption("020 Bert");
  bester = false;
  form_->bestschreiben(false);
  EXPECT_EQ(ReadText(File()), "[Beste]\n" + BesteLines({"091 Anna", "050 Bert", "020 Bert"}) + "User=anna\n" + after);

  // Cleared: ten free rows, no "User".
  for (int i = 1; i <= 10; ++i) Row(form_, i)->SetCaption(kFree);
  form_->bestschreiben(true);
  EXPECT_EQ(ReadText(File()), "[Beste]\n" + BesteLines({}) + after);
  // Deleting a key that is not there fails nothing.
  EXPECT_NO_THROW(form_->bestschreiben(true));

  // The next rank 1 adds "User" again, as the last line of the section.
  form_->b1->SetCaption("012 Bert");
  bester = true;
  form_->bestschreiben(false);
  EXPECT_EQ(ReadText(File()), "[Beste]\n" + BesteLines({"012 Bert"}) + "User=bert\n" + after);
}

TEST_F(SettingsFile, LeavesEveryOtherLineByteForByte) {
  const std::string before =
      "; kept by the administrator\n"
      "[Beste]\n" +
      BesteLines({"091 Anna"}) +
      "User=anna\n"
      "Extra=bleibt\n"
      "\n"
      "[anna]\n"
      "laut=0\n"
      "farbe = blau\n"
      "[carla]\n"
      "laut=1\n"
      "# not a key\n"
      "hund=0\n"
      "viel=0\n"
      "ohne=0\n"
      "schnell=0\n"
      "[Sonstiges]\n"
      "x=1\n";
  WriteText(File(), before);

  form_->lesen();
  laut = false;
  hund = 2;
  form_->schreiben();
  std::string expected = before;
  expected.replace(expected.find("[carla]\nlaut=1"), 14, "[carla]\nlaut=0");
  expected.replace(expected.find("hund=0"), 6, "hund=2");
  EXPECT_EQ(ReadText(File()), expected);

  // Saving the list as it was read changes nothing at all.
  form_->bestlesen();
  bester = false;
  form_->bestschreiben(false);
  EXPECT_EQ(ReadText(File()), expected);
}

TEST_F(SettingsFile, ARefusedWriteRaisesWithThePath) {
  struct Case {
    const char* name;
    void (*prepare)(const fs::path& dir);
    const char* locked;  // below dir: made to refuse writes, for root too
    mode_t mode;         // the permission bits that stop another user
  };
  const Case cases[] = {
      {"the path is a folder", [](const fs::path& d) { fs::create_directories(d / "QuorlX.mrk"); }, nullptr, 0},
      {"the path lies below a regular file",
       [](const fs::path& d) {
         fs::create_directories(d.parent_path());
         WriteText(d, "plain");
       },
       nullptr, 0},
      {"the file is read-only",
       [](const fs::path& d) {
         fs::create_directories(d);
         WriteText(d / "QuorlX.mrk", "[carla]\nlaut=1\n");
       },
       "QuorlX.mrk", 0444},
      {"the folder is read-only", [](const fs::path& d) { fs::create_directories(d); }, "", 0555},
  };
  int n = 0;
  std::string notRun;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const fs::path dir = tmp_.path() / ("refused" + std::to_string(++n)) / "sub";
    c.prepare(dir);
    std::optional<WriteBarrier> barrier;
    if (c.locked) {
      barrier.emplace((dir / c.locked).string(), c.mode);
      if (!barrier->Holds()) {
        notRun += std::string(" ") + c.name + ";";
        continue;
      }
    }
    inidatei = (dir / "QuorlX.mrk").string();
    const std::string before = fs::is_regular_file(inidatei) ? ReadText(inidatei) : "";
    try {
      form_->schreiben();
      ADD_FAILURE() << "the write was not refused";
    } catch (const EIniFileException& e) {
      EXPECT_EQ(e.Message(), "In " + inidatei + " kann nicht geschrieben werden");
    }
    EXPECT_THROW(form_->bestschreiben(false), EIniFileException);
    if (fs::is_regular_file(inidatei)) { EXPECT_EQ(ReadText(inidatei), before); }
  }
  if (!notRun.empty()) GTEST_SKIP() << "nothing here stops this user from writing:" << notRun;
}

// Lets writes of files grow to `bytes` and no further, for root too.
class FileSizeLimit {
 public:
  explicit FileSizeLimit(rlim_t bytes) {
    old_handler_ = signal(SIGXFSZ, SIG_IGN);
    getrlimit(RLIMIT_FSIZE, &old_);
    rlimit lim = old_;
    lim.rlim_cur = bytes;
    setrlimit(RLIMIT_FSIZE, &lim);
  }
  ~FileSizeLimit() {
    setrlimit(RLIMIT_FSIZE, &old_);
    signal(SIGXFSZ, old_handler_);
  }

 private:
  rlimit old_{};
  sighandler_t old_handler_;
};

// A save is all or nothing: a write that the system refuses part of the way
// (here: the file may grow by only a few bytes) leaves the file as it was,
// not with the first keys of the save in it.
TEST_F(SettingsFile, ARefusedSaveLeavesTheFileAsItWas) {
  const std::string before = "[Beste]\n" + BesteLines({"091 Anna", "050 Bert"}) + "User=anna\n";
  struct Case {
    const char* what;
    std::size_t room;  // the first keys of the save fit into it, not all
    void (*save)(TFormQuorl* f);
  };
  const Case cases[] = {
      {"options", 24,
       [](TFormQuorl* f) {
         laut = false, hund = 2, viel = true, ohne = true, schnell = 1;
         f->schreiben();
       }},
      {"best list", 12,
       [](TFormQuorl* f) {
         f->bestlesen();
         for (int i = 1; i <= 10; ++i) Row(f, i)->SetCaption(Format("%.3d", 91 - i) + " Carla Langername");
         bester = true;
         f->bestschreiben(false);
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    WriteText(File(), before);
    {
      FileSizeLimit limit(before.size() + c.room);
      EXPECT_THROW(c.save(form_), EIniFileException);
    }
    EXPECT_EQ(ReadText(File()), before);
  }
}

// Sets an environment variable for the length of a test.
class EnvVar {
 public:
  EnvVar(const char* name, const char* value) : name_(name) {
    if (const char* old = getenv(name)) old_ = old, had_ = true;
    setenv(name, value, 1);
  }
  ~EnvVar() {
    if (had_) setenv(name_, old_.c_str(), 1);
    else unsetenv(name_);
  }

 private:
  const char* name_;
  std::string old_;
  bool had_ = false;
};

TEST_F(SettingsFile, TheLoginNameComesFromThePasswordDatabase) {
  Stop();
  EnvVar user("USER", "not-the-login"), logname("LOGNAME", "not-the-login");
  Start();
  const passwd* pw = getpwuid(getuid());
  ASSERT_NE(pw, nullptr);
  EXPECT_EQ(benutzer, pw->pw_name);
  EXPECT_EQ(benutzername(), pw->pw_name);
}

// Where the file lies: in the shared folder whenever it exists, whatever
// this user may do there; by its bare name in the user's data folder only
// when there is no such folder.
class SharedFolderChoice : public QuorlTest {};

TEST_F(SharedFolderChoice, TakesTheFolderWheneverItExists) {
  struct Case {
    const char* name;
    void (*prepare)(const fs::path& p);
    const char* given;  // what the look-up is pointed at, below p
    bool found;
  };
  const Case cases[] = {
      {"present and writable", [](const fs::path& p) { fs::create_directory(p); }, "", true},
      {"named with its slash", [](const fs::path& p) { fs::create_directory(p); }, "/", true},
      {"absent", [](const fs::path&) {}, "", false},
      {"a regular file", [](const fs::path& p) { WriteText(p, "x"); }, "", false},
      {"present, not writable",
       [](const fs::path& p) {
         fs::create_directory(p);
         chmod(p.c_str(), 0555);
       },
       "", true},
      {"present, not searchable",
       [](const fs::path& p) {
         fs::create_directory(p);
         chmod(p.c_str(), 0666);
       },
       "", true},
  };
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const fs::path p = tmp_.path() / ("games" + std::to_string(++n));
    c.prepare(p);
    SetSharedFolderForTests(p.string() + c.given);
    const std::string folder = p.string() + "/";
    EXPECT_EQ(ordner(CSIDL_COMMON_DOCUMENTS), c.found ? folder : "");
    Start();
    EXPECT_EQ(inidatei, c.found ? folder + "QuorlX.mrk" : "QuorlX.mrk");
    Stop();
  }
  // No other special folder is known.
  SetSharedFolderForTests((tmp_.path() / "games1").string());
  EXPECT_EQ(ordner(5), "");
}

// A shared folder that refuses the write reports it with the shared path
// and leaves the list as it was; no private file takes its place.
TEST_F(SharedFolderChoice, ARefusedWriteThereIsReportedNotDiverted) {
  struct Case {
    const char* name;
    bool needsPermissions;  // root writes regardless of permission bits
    void (*prepare)(const fs::path& p);
  };
  const Case cases[] = {
      {"the folder is not writable", true,
       [](const fs::path& p) {
         WriteText(p / "QuorlX.mrk", "[Beste]\nb1=012 Anna\n");
         chmod(p.c_str(), 0555);
       }},
      {"the file's name is taken by a folder", false,
       [](const fs::path& p) { fs::create_directory(p / "QuorlX.mrk"); }},
  };
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    if (c.needsPermissions && geteuid() == 0) continue;
    const fs::path p = tmp_.path() / ("refusing" + std::to_string(++n));
    fs::create_directory(p);
    c.prepare(p);
    SetSharedFolderForTests(p.string());
    Start();
    ASSERT_EQ(inidatei, (p / "QuorlX.mrk").string());
    const std::string before = fs::is_regular_file(inidatei) ? ReadText(inidatei) : "";
    form_->bestlesen();
    form_->b1->SetCaption("033 Bert");
    try {
      form_->bestschreiben(false);
      ADD_FAILURE() << "the write was not refused";
    } catch (const EIniFileException& e) {
      EXPECT_EQ(e.Message(), "In " + inidatei + " kann nicht geschrieben werden");
    }
    EXPECT_THROW(form_->schreiben(), EIniFileException);
    if (fs::is_regular_file(inidatei)) { EXPECT_EQ(ReadText(inidatei), before); }
    EXPECT_FALSE(fs::exists(tmp_.path() / "data" / "quorlx" / "QuorlX.mrk"));
    Stop();
    chmod(p.c_str(), 0755);
  }
}

TEST_F(SharedFolderChoice, WithoutItTheFileLiesInTheUsersDataFolder) {
  SetSharedFolderForTests((tmp_.path() / "absent").string());
  Start();
  ASSERT_EQ(inidatei, "QuorlX.mrk");
  benutzer = "carla";
  laut = false;
  form_->schreiben();
  const fs::path own = tmp_.path() / "data" / "quorlx" / "QuorlX.mrk";
  EXPECT_EQ(SectionLines(ReadText(own), "carla").front(), "laut=0");
  form_->lesen();
  EXPECT_FALSE(laut);
}

// Players of one group share the folder (setgid, group-writable): a file
// that one of them creates stays writable for the others.
TEST_F(SharedFolderChoice, AFileCreatedInASharedGroupFolderIsGroupWritable) {
  chmod(shared_.c_str(), 02775);
  const mode_t oldMask = umask(022);
  Start();
  ASSERT_EQ(inidatei, File().string());
  form_->schreiben();
  umask(oldMask);
  struct stat st {};
  ASSERT_EQ(stat(inidatei.c_str(), &st), 0);
  EXPECT_TRUE(st.st_mode & S_IWGRP) << std::oct << st.st_mode;
}

}  // namespace
}  // namespace quorlx_test
