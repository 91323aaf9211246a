#include <gtest/gtest.h>

#include <dirent.h>
#include <fcntl.h>
#include <pwd.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "ini/IniFile.h"
#include "ini/IniStore.h"
#include "tests/support/WriteBarrier.h"

namespace fs = std::filesystem;

namespace {

std::optional<std::string> ReadRaw(const std::string& path) {
  int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return std::nullopt;
  std::string out;
  char buf[8192];
  ssize_t n;
  while ((n = ::read(fd, buf, sizeof buf)) > 0) out.append(buf, static_cast<std::size_t>(n));
  ::close(fd);
  return out;
}

void WriteRaw(const std::string& path, const std::string& text) {
  int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  ASSERT_GE(fd, 0) << path;
  ASSERT_EQ(::write(fd, text.data(), text.size()), static_cast<ssize_t>(text.size()));
  ::close(fd);
}

std::vector<std::string> ListDir(const std::string& dir) {
  std::vector<std::string> names;
  for (const auto& e : fs::directory_iterator(dir)) names.push_back(e.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

mode_t ModeOf(const std::string& path) {
  struct stat st;
  EXPECT_EQ(::lstat(path.c_str(), &st), 0) << path;
  return st.st_mode & 07777;
}

std::string Refusal(const std::string& path) { return "In " + path + " kann nicht geschrieben werden"; }

// Runs `write` and expects the write error naming `path`.
template <typename F>
void ExpectRefused(F write, const std::string& path) {
  try {
    write();
    ADD_FAILURE() << "write to " << path << " was not refused";
  } catch (const EIniFileException& e) { EXPECT_EQ(e.Message(), Refusal(path)); }
}

// Sets (or, with nullptr, unsets) an environment variable for one scope.
class EnvVar {
 public:
  EnvVar(const char* name, const char* value) : name_(name) {
    if (const char* old = std::getenv(name)) old_ = old;
    if (value) ::setenv(name, value, 1);
    else ::unsetenv(name);
  }
  ~EnvVar() {
    if (old_) ::setenv(name_, old_->c_str(), 1);
    else ::unsetenv(name_);
  }

 private:
  const char* name_;
  std::optional<std::string> old_;
};

class IniFileTest : public ::testing::Test {
 protected:
  void SetUp() override {
    const char* tmp = std::getenv("TMPDIR");
    std::string pattern = std::string(tmp && *tmp ? tmp : "/tmp") + "/quorlx-ini-XXXXXX";
    ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
    dir_ = pattern;
  }
  void TearDown() override {
    std::error_code ec;
    for (auto it = fs::recursive_directory_iterator(dir_, ec); it != fs::recursive_directory_iterator();
         it.increment(ec)) {
      if (it->is_directory(ec) && !it->is_symlink(ec))
        fs::permissions(it->path(), fs::perms::owner_all, fs::perm_options::add, ec);
    }
    fs::permissions(dir_, fs::perms::owner_all, fs::perm_options::add, ec);
    fs::remove_all(dir_, ec);
  }
  std::string Path(const std::string& name) const { return dir_ + "/" + name; }

  std::string dir_;
};

// ---------------------------------------------------------------- reading

TEST_F(IniFileTest, ValueFormsAsRead) {
  enum Kind { Bool, Int, Str };
  struct Case {
    Kind kind;
    const char* raw;     // the text after "k=" in the file
    const char* def;     // default: "1"/"0" for Bool, a number for Int
    const char* expect;  // result in the same form
  };
  const Case cases[] = {
      {Bool, "0", "1", "0"},
      {Bool, "2", "0", "1"},
      {Bool, "-1", "0", "1"},
      {Bool, "word", "1", "1"},
      {Bool, "word", "0", "0"},
      {Bool, "", "1", "1"},
      {Bool, "0x0", "1", "0"},
      {Bool, " 1 ", "0", "1"},
      {Int, "0x2", "0", "2"},
      {Int, "$2", "0", "2"},
      {Int, "0X1f", "0", "31"},
      {Int, "257", "0", "257"},
      {Int, "word", "0", "0"},
      {Int, "word", "42", "42"},
      {Int, "  7", "0", "7"},
      {Int, "7  ", "0", "7"},
      {Int, "-5", "0", "-5"},
      {Int, "+5", "0", "5"},
      {Int, "7a", "42", "42"},
      {Int, "", "42", "42"},
      {Int, "2147483648", "42", "42"},
      {Int, "-$10", "0", "-16"},
      {Int, "0x", "42", "42"},
      {Str, "", "dflt", ""},
      {Str, "000 ***************", "", "000 ***************"},
      {Str, "  x y  ", "", "x y"},
      {Str, "a=b", "", "a=b"},
      {Str, "; kept", "", "; kept"},
      {Str, "Jürgen ß €", "", "Jürgen ß €"},
  };
  const std::string path = Path("values.ini");
  TIniFile ini(path);
  for (const Case& c : cases) {
    WriteRaw(path, std::string("[S]\nk=") + c.raw + "\n");
    SCOPED_TRACE(std::string("k=") + c.raw);
    switch (c.kind) {
      case Bool: EXPECT_EQ(ini.ReadBool("S", "k", std::string(c.def) == "1"), std::string(c.expect) == "1"); break;
      case Int: EXPECT_EQ(ini.ReadInteger("S", "k", std::atoi(c.def)), std::atoi(c.expect)); break;
      case Str: EXPECT_EQ(ini.ReadString("S", "k", c.def), c.expect); break;
    }
  }
}

TEST_F(IniFileTest, MissingFileSectionOrKeyReadsAsDefault) {
  struct Case {
    const char* content;  // nullptr: no file
    const char* what;
  };
  const Case cases[] = {
      {nullptr, "no file"},
      {"", "empty file"},
      {"[Other]\nk=1\n", "no such section"},
      {"[S]\nother=1\n", "no such key"},
      {"k=1\n[S]\n", "key before the first section"},
      {"[S]\n;k=1\nk\n", "commented key, line without ="},
      {"[S]\n[T]\nk=1\n", "key of the next section"},
  };
  const std::string path = Path("missing.ini");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ::unlink(path.c_str());
    if (c.content) WriteRaw(path, c.content);
    TIniFile ini(path);
    EXPECT_EQ(ini.ReadString("S", "k", "dflt"), "dflt");
    EXPECT_EQ(ini.ReadInteger("S", "k", 7), 7);
    EXPECT_TRUE(ini.ReadBool("S", "k", true));
    EXPECT_FALSE(ini.ReadBool("S", "k", false));
    EXPECT_EQ(ReadRaw(path), c.content ? std::optional<std::string>(c.content) : std::nullopt);
  }
}

TEST_F(IniFileTest, NamesCompareWithoutCase) {
  const std::string path = Path("case.ini");
  WriteRaw(path, "[BeSTe]\nB1=x\n[JÜRGEN]\nLaut=0\n[ spaced ]\n  key one = y\n");
  TIniFile ini(path);
  EXPECT_EQ(ini.ReadString("beste", "b1", ""), "x");
  EXPECT_EQ(ini.ReadString("BESTE", "B1", ""), "x");
  EXPECT_FALSE(ini.ReadBool("Jürgen", "LAUT", true));
  EXPECT_EQ(ini.ReadString("Spaced", "KEY ONE", ""), "y");
  EXPECT_EQ(ini.ReadString("Best", "b1", "none"), "none");
  EXPECT_EQ(ini.ReadString("Beste", "b", "none"), "none");
}

TEST_F(IniFileTest, ReadsSeeChangesMadeByOthers) {
  const std::string path = Path("shared.ini");
  TIniFile ini(path);
  EXPECT_EQ(ini.ReadString("Beste", "b1", "d"), "d");
  WriteRaw(path, "[Beste]\nb1=first\n");
  EXPECT_EQ(ini.ReadString("Beste", "b1", "d"), "first");
  WriteRaw(path, "[Beste]\nb1=second\n");
  EXPECT_EQ(ini.ReadString("Beste", "b1", "d"), "second");

  // A snapshot reads one version of the file until the object writes.
  ini.ReadSnapshot();
  WriteRaw(path, "[Beste]\nb1=third\nb2=x\n");
  EXPECT_EQ(ini.ReadString("Beste", "b1", "d"), "second");
  EXPECT_EQ(ini.ReadString("Beste", "b2", "d"), "d");
  ini.WriteString("Beste", "b3", "y");
  EXPECT_EQ(ini.ReadString("Beste", "b1", "d"), "third");
}

// ---------------------------------------------------------------- writing

TEST_F(IniFileTest, WrittenValueForms) {
  const std::string path = Path("forms.ini");
  TIniFile ini(path);
  ini.WriteInteger("S", "neg", -5);
  ini.WriteInteger("S", "max", 2147483647);
  ini.WriteInteger("S", "min", -2147483647 - 1);
  ini.WriteBool("S", "yes", true);
  ini.WriteBool("S", "no", false);
  ini.WriteString("S", "blank", "");
  ini.WriteString("S", "padded", "  x  ");
  EXPECT_EQ(ReadRaw(path),
            "[S]\nneg=-5\nmax=2147483647\nmin=-2147483648\nyes=1\nno=0\nblank=\n"
            "padded=  x  \n");
  EXPECT_EQ(ini.ReadInteger("S", "min", 0), -2147483647 - 1);
  EXPECT_EQ(ini.ReadString("S", "blank", "dflt"), "");
  // Blanks around a value are not part of it when read back.
  EXPECT_EQ(ini.ReadString("S", "padded", ""), "x");
}

TEST_F(IniFileTest, WriteChangesOnlyItsOwnLine) {
  struct Case {
    const char* what;
    const char* before;  // nullptr: no file yet
    const char* section;
    const char* key;
    const char* value;
    const char* after;
  };
  const Case cases[] = {
      {"new file", nullptr, "S", "k", "v", "[S]\nk=v\n"},
      {"empty file", "", "S", "k", "v", "[S]\nk=v\n"},
      {"replace, CRLF and other sections kept",
       "; scores\r\n[Beste]\r\nb1=100 Anna\r\nb2 = 090 Bert \r\n\r\n[anna]\r\nlaut=1\r\nodd line\r\n", "Beste", "b2",
       "095 Carl", "; scores\r\n[Beste]\r\nb1=100 Anna\r\nb2=095 Carl\r\n\r\n[anna]\r\nlaut=1\r\nodd line\r\n"},
      {"append after the section's last key", "[anna]\nlaut=1\nhund=2\n; note\n\n[bert]\nlaut=0\n", "anna", "viel", "1",
       "[anna]\nlaut=1\nhund=2\nviel=1\n; note\n\n[bert]\nlaut=0\n"},
      {"append to a section without keys", "[anna]\n\n[bert]\nx=1\n", "anna", "laut", "0",
       "[anna]\nlaut=0\n\n[bert]\nx=1\n"},
      {"new section at the end, last line unterminated", "[anna]\r\nlaut=1", "Beste", "User", "anna",
       "[anna]\r\nlaut=1\r\n[Beste]\r\nUser=anna\r\n"},
      {"append after an unterminated last key", "[A]\nx=1", "A", "y", "2", "[A]\nx=1\ny=2\n"},
      {"replace an unterminated last key", "[A]\nx=1", "A", "x", "2", "[A]\nx=2"},
      {"byte-order mark kept", "\xEF\xBB\xBF[S]\r\na=1\r\n", "S", "b", "v", "\xEF\xBB\xBF[S]\r\na=1\r\nb=v\r\n"},
      {"names without regard to case", "[BESTE]\nUSER=x\nb1=y\n", "beste", "user", "z", "[BESTE]\nuser=z\nb1=y\n"},
      {"UTF-8 section name", "[JÜRGEN]\nlaut=1\n", "Jürgen", "laut", "0", "[JÜRGEN]\nlaut=0\n"},
      {"first of duplicate sections and keys", "[S]\nk=1\nk=2\n[S]\nk=3\n", "S", "k", "v", "[S]\nk=v\nk=2\n[S]\nk=3\n"},
      {"keys before the first section are none", "k=0\n", "S", "k", "v", "k=0\n[S]\nk=v\n"},
      {"UTF-8 value", "[S]\n", "S", "b1", "095 Jürgen ß", "[S]\nb1=095 Jürgen ß\n"},
  };
  const std::string path = Path("edit.ini");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ::unlink(path.c_str());
    if (c.before) WriteRaw(path, c.before);
    TIniFile ini(path);
    ini.WriteString(c.section, c.key, c.value);
    EXPECT_EQ(ReadRaw(path), c.after);
    EXPECT_EQ(ini.ReadString(c.section, c.key, "dflt"), c.value);
  }
}

TEST_F(IniFileTest, TextWithLineBreaksCannotReachOtherKeys) {
  const std::string original = "[Beste]\nb1=100 Anna\n";
  struct Case {
    std::string section, key, value;
    std::string line;  // the line the write adds
  };
  const Case cases[] = {
      {"Beste", "User", "x\n[Beste]\nb1=999 Hacker", "User=x [Beste] b1=999 Hacker"},
      {"Beste", "User", "x\r\nb1=999", "User=x  b1=999"},
      {"Beste", "User", "x\rb1=999", "User=x b1=999"},
      {"Beste", "User", std::string("x\0b1=999", 8), "User=x b1=999"},
      {"Beste", "x\nb1", "999", "x b1=999"},
      {"Beste", "b1=999 Hacker\nx", "1", "b1 999 Hacker x=1"},
      {"Beste", "[Beste]", "1", "Beste]=1"},
  };
  const std::string path = Path("inject.ini");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    WriteRaw(path, original);
    TIniFile ini(path);
    ini.WriteString(c.section, c.key, c.value);
    EXPECT_EQ(ReadRaw(path), original + c.line + "\n");
    EXPECT_EQ(ini.ReadString("Beste", "b1", ""), "100 Anna");
    // The same name finds the key again, its value in the safe form.
    std::string safe = c.line.substr(c.line.find('=') + 1);
    EXPECT_EQ(ini.ReadString(c.section, c.key, "dflt"), safe);
  }

  // A section name cannot open or close a header of its own.
  const std::string sections[] = {"x\n[Beste]", "Beste]\nb1=999", std::string("a\0[Beste]", 9)};
  for (const std::string& section : sections) {
    WriteRaw(path, original);
    TIniFile ini(path);
    ini.WriteString(section, "b1", "999 Hacker");
    EXPECT_EQ(ini.ReadString("Beste", "b1", ""), "100 Anna");
    EXPECT_EQ(ini.ReadString(section, "b1", ""), "999 Hacker");
    std::string text = *ReadRaw(path);
    EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 4) << text;
  }
}

// Whatever a key and a value hold, the key that is written is the key that
// is read back, and a second write replaces its line instead of adding one.
// A value reads back in its safe form: a line break or NUL is a blank, and
// blanks around it are not part of it.
TEST_F(IniFileTest, AWrittenKeyIsReadBack) {
  auto safe = [](std::string v) {
    for (char& c : v)
      if (c == '\r' || c == '\n' || c == '\0') c = ' ';
    const auto b = v.find_first_not_of(" \t");
    if (b == std::string::npos) return std::string();
    return v.substr(b, v.find_last_not_of(" \t") - b + 1);
  };
  auto lines = [](const std::string& t) { return std::count(t.begin(), t.end(), '\n'); };
  const std::string path = Path("keys.ini");
  const std::string start = "[S]\nother=1\n[T]\nb1=x\n";
  std::vector<std::string> keys = {";;a", "[[a", "; ;a", "[;a", " ;[ a", ";",      "[",   "a=b",
                                   "[a]", "=",   "",     " ",   "\n;a",  "a\n[S]", "\t[b"};
  const std::string pieces[] = {";", "[", "]", " ", "\t", "=", "\r", "\n", std::string(1, '\0'),
                                "a", "B", "ä", "€", "1"};
  std::mt19937 rng(20261222);
  for (int i = 0; i < 300; ++i) {
    std::string k;
    for (int n = static_cast<int>(rng() % 6); n >= 0; --n) k += pieces[rng() % std::size(pieces)];
    keys.push_back(k);
  }
  for (const std::string& key : keys) {
    SCOPED_TRACE(testing::PrintToString(key));
    std::string value;
    for (int n = static_cast<int>(rng() % 8); n > 0; --n) value += pieces[rng() % std::size(pieces)];
    WriteRaw(path, start);
    TIniFile ini(path);
    ini.WriteString("S", key, value);
    EXPECT_EQ(ini.ReadString("S", key, "dflt"), safe(value));
    const std::string once = *ReadRaw(path);
    ini.WriteString("S", key, "second");
    EXPECT_EQ(ini.ReadString("S", key, "dflt"), "second");
    const std::string twice = *ReadRaw(path);
    EXPECT_EQ(lines(twice), lines(once)) << twice;
    EXPECT_EQ(lines(once), lines(start) + 1) << once;
    EXPECT_EQ(ini.ReadInteger("S", "other", 0), 1);
    EXPECT_EQ(ini.ReadString("T", "b1", ""), "x");
  }
}

// Several writes and a delete as one replacement of the file: the same
// lines as the writes one by one, and nothing of them when refused.
TEST_F(IniFileTest, UpdateFileAppliesAllChangesAtOnce) {
  const std::string before = "; kept\n[Beste]\nb1=010 A\nUser=anna\n[anna]\nlaut=1\n";
  TIniChanges changes;
  changes.WriteString("Beste", "b1", "020 B");
  changes.WriteString("Beste", "b2", "010 A");
  changes.DeleteKey("Beste", "User");
  changes.WriteBool("carla", "laut", false);
  changes.WriteInteger("carla", "hund", 2);
  changes.WriteString("Beste", "User", "carla");

  const std::string path = Path("batch.ini");
  WriteRaw(path, before);
  TIniFile(path).UpdateFile(changes);
  EXPECT_EQ(ReadRaw(path),
            "; kept\n[Beste]\nb1=020 B\nb2=010 A\nUser=carla\n[anna]\nlaut=1\n[carla]\nlaut=0\nhund=2\n");

  ASSERT_EQ(::mkdir(Path("folder.ini").c_str(), 0755), 0);
  ExpectRefused([&] { TIniFile(Path("folder.ini")).UpdateFile(changes); }, Path("folder.ini"));
  WriteRaw(Path("target.ini"), before);
  ASSERT_EQ(::symlink("target.ini", Path("link.ini").c_str()), 0);
  ExpectRefused([&] { TIniFile(Path("link.ini")).UpdateFile(changes); }, Path("link.ini"));
  EXPECT_EQ(ReadRaw(Path("target.ini")), before);

  // Deleting only: no failure, no file made.
  TIniChanges deletes;
  deletes.DeleteKey("Beste", "User");
  EXPECT_NO_THROW(TIniFile(Path("link.ini")).UpdateFile(deletes));
  EXPECT_NO_THROW(TIniFile(Path("none.ini")).UpdateFile(deletes));
  EXPECT_FALSE(fs::exists(Path("none.ini")));
}

// An update with expectations goes ahead only when every key still reads as
// expected (a missing key as its default); otherwise it raises
// EIniFileChanged and changes nothing, deletes included.
TEST_F(IniFileTest, AnUpdateWithAFailedExpectationChangesNothing) {
  using namespace std::string_literals;
  const std::string before = "[Beste]\nb1=010 A\nb3=0\x01\0 C\nUser=anna\n"s;
  struct Case {
    const char* what;
    const char* key;
    std::string value;
    const char* def;
    bool holds;
  };
  const Case cases[] = {
      {"the value as it stands", "b1", "010 A", "-", true},
      {"control characters and NUL as read", "b3", "0\x01\0 C"s, "-", true},
      {"another value", "b1", "011 A", "-", false},
      {"a missing key as its default", "b2", "000 free", "000 free", true},
      {"a missing key is not a value", "b2", "", "000 free", false},
      {"names without case", "B1", "010 A", "-", true},
  };
  const std::string path = Path("expect.ini");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    WriteRaw(path, before);
    TIniChanges changes;
    changes.WriteString("Beste", "b1", "020 B");
    changes.DeleteKey("Beste", "User");
    changes.Expect("beste", c.key, c.value, c.def);  // checked before every change
    TIniFile ini(path);
    if (c.holds) {
      EXPECT_NO_THROW(ini.UpdateFile(changes));
      EXPECT_EQ(ReadRaw(path), "[Beste]\nb1=020 B\nb3=0\x01\0 C\n"s);
    } else {
      EXPECT_THROW(ini.UpdateFile(changes), EIniFileChanged);
      EXPECT_EQ(ReadRaw(path), before);
    }
  }
  // A refused write is the refusal, not a change.
  ASSERT_EQ(::mkdir(Path("folder.ini").c_str(), 0755), 0);
  TIniChanges changes;
  changes.Expect("Beste", "b1", "x", "x");
  changes.WriteString("Beste", "b1", "y");
  ExpectRefused([&] { TIniFile(Path("folder.ini")).UpdateFile(changes); }, Path("folder.ini"));
}

// Files of older versions: UTF-16 with a byte-order mark, and names and
// values in Windows-1252. Lines that a write does not change keep their
// bytes; a changed file is written as UTF-8.
TEST_F(IniFileTest, OlderEncodingsAreReadAsText) {
  auto utf16 = [](const std::u16string& text, bool big) {
    std::string out = big ? "\xFE\xFF" : "\xFF\xFE";
    for (char16_t u : text) {
      const char hi = static_cast<char>(u >> 8), lo = static_cast<char>(u & 0xFF);
      out += big ? std::string{hi, lo} : std::string{lo, hi};
    }
    return out;
  };
  const std::u16string text = u"[Beste]\r\nb1=045 J\u00fcrgen \u20ac\r\n[J\u00fcrgen]\r\nlaut=0\r\n";
  struct Case {
    const char* what;
    std::string file;
    bool resaveKeepsBytes;  // saving the value as read leaves the file alone
    std::string after;      // once "User" was written too
  };
  const Case cases[] = {
      {"UTF-16 LE", utf16(text, false), true, "[Beste]\r\nb1=045 Jürgen €\r\nUser=x\r\n[Jürgen]\r\nlaut=0\r\n"},
      {"UTF-16 BE", utf16(text, true), true, "[Beste]\r\nb1=045 Jürgen €\r\nUser=x\r\n[Jürgen]\r\nlaut=0\r\n"},
      // The value is written in UTF-8; the header of a line not written stays.
      {"Windows-1252", "[Beste]\r\nb1=045 J\xFCrgen \x80\r\n[J\xFCrgen]\r\nlaut=0\r\n", false,
       "[Beste]\r\nb1=045 Jürgen €\r\nUser=x\r\n[J\xFCrgen]\r\nlaut=0\r\n"},
  };
  const std::string path = Path("old.ini");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    WriteRaw(path, c.file);
    TIniFile ini(path);
    EXPECT_EQ(ini.ReadString("Beste", "b1", ""), "045 Jürgen €");
    EXPECT_FALSE(ini.ReadBool("jürgen", "laut", true));
    // Saving what was read changes no byte.
    ini.WriteString("Beste", "b1", "045 Jürgen €");
    if (c.resaveKeepsBytes) { EXPECT_EQ(ReadRaw(path), c.file); }
    ini.WriteString("Beste", "User", "x");
    EXPECT_EQ(ReadRaw(path), c.after);
  }
  // A second mark after the first is no text: the first section counts,
  // before and after the file is written back as UTF-8.
  WriteRaw(path, utf16(u"\ufeff[S]\nk=1\n", false));
  TIniFile(path).WriteString("S", "j", "2");
  EXPECT_EQ(ReadRaw(path), "[S]\nk=1\nj=2\n");

  // A changed Windows-1252 value is written in UTF-8, the rest stays.
  WriteRaw(path, "[Beste]\nb1=045 J\xFCrgen\nb2=030 G\xE9rard\n");
  TIniFile(path).WriteString("Beste", "b1", "046 Jürgen");
  EXPECT_EQ(ReadRaw(path), "[Beste]\nb1=046 Jürgen\nb2=030 G\xE9rard\n");
  EXPECT_EQ(TIniFile(path).ReadString("Beste", "b2", ""), "030 Gérard");

  // Unchanged lines of a UTF-8 file keep their bytes, blanks and case.
  WriteRaw(path, "[S]\r\n  B1 = 045 Jürgen  \r\nk=1\r\n");
  TIniFile(path).WriteString("s", "b1", "045 Jürgen");
  EXPECT_EQ(ReadRaw(path), "[S]\r\n  B1 = 045 Jürgen  \r\nk=1\r\n");
}

// Bytes that only start with the two bytes of a UTF-16 mark are no UTF-16:
// they are read as bytes, and a write keeps every line of them.
TEST_F(IniFileTest, AFileThatOnlyLooksLikeUtf16KeepsItsLines) {
  using namespace std::string_literals;
  struct Case {
    std::string file;
    const char* nl;  // the line ending the file uses, and new lines get
  };
  const Case cases[] = {
      {"\xFE\xFF\x0Az9#1\x0A"s, "\n"},                     // an empty line and "z9#1" behind the mark
      {"\xFF\xFE[\0S\0]\0\n\0k\0=\0001\0\n"s, "\n"},       // odd length
      {"\xFF\xFE[\0S\0]\0\n\0k\0=\0\x00\xD8\n\0"s, "\n"},  // a lone high surrogate
      {"\xFF\xFE[\0S\0]\0\n\0k\0=\0\x00\xDC\n\0"s, "\n"},  // a lone low surrogate
      {"\xFF\xFE[\0S\0]\0\0\n\n\0"s, "\n"},                // an LF byte that is half of U+0A00
      {"\xFE\xFF\0[\0S\0]\r\n\0k\0=\0001\0\n"s, "\r\n"},   // CR LF as one 16-bit unit U+0D0A
  };
  const std::string path = Path("lookalike.ini");
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.file));
    WriteRaw(path, c.file);
    TIniFile ini(path);
    ini.WriteString("carla", "laut", "0");
    const std::string nl = c.nl;
    const std::string glue = c.file.back() == '\n' ? "" : nl;
    EXPECT_EQ(ReadRaw(path), c.file + glue + "[carla]" + nl + "laut=0" + nl);
    EXPECT_EQ(ini.ReadString("carla", "laut", ""), "0");
  }
  // Real UTF-16, a character beyond the 16-bit plane included, is still
  // read as text.
  WriteRaw(path, "\xFF\xFE[\0S\0]\0\n\0k\0=\0\x3D\xD8\x00\xDE\r\0\n\0"s);
  EXPECT_EQ(TIniFile(path).ReadString("S", "k", ""), "\xF0\x9F\x98\x80");
}

// A file over 1 MiB, or with a line over 4096 bytes, is damaged: it reads
// as a missing file, a write is refused and changes nothing, and stderr
// says so once. The bounds themselves still read.
TEST_F(IniFileTest, AnOverLargeFileOrAHugeLineIsDamaged) {
  const std::string head = "[S]\nk=1\n";
  auto filledTo = [&](std::size_t size) {
    std::string s = head;
    while (s.size() + 64 <= size) s += "; " + std::string(61, 'x') + "\n";
    return s + std::string(size - s.size() - 1, 'y') + "\n";
  };
  struct Case {
    const char* what;
    std::string file;
    bool damaged;
  };
  const Case cases[] = {
      {"1 MiB", filledTo(1 << 20), false},
      {"1 MiB and one byte", filledTo((1 << 20) + 1), true},
      {"a line of 4096 bytes", head + std::string(4096, 'z') + "\n", false},
      {"a line of 4097 bytes", head + std::string(4097, 'z') + "\n", true},
      {"a last line of 4097 bytes", head + std::string(4097, 'z'), true},
  };
  // The same bounds hold for a text kept in a store in place of a file
  // (the web page's browser storage).
  class MemoryStore : public IniTextStore {
   public:
    std::optional<std::string> Read(const std::string& name) override {
      auto it = texts.find(name);
      return it == texts.end() ? std::nullopt : std::optional<std::string>(it->second);
    }
    bool Update(const std::string& name, const std::function<bool(std::optional<std::string>&)>& edit) override {
      std::optional<std::string> text = Read(name);
      if (edit(text)) texts[name] = *text;
      return true;
    }
    std::map<std::string, std::string> texts;
  } store;
  struct Unset {
    ~Unset() { SetIniTextStore(nullptr); }
  } unset;
  int n = 0;
  for (const bool inStore : {false, true}) {
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(c.what) + (inStore ? ", in a store" : ", on disk"));
      const std::string name = "big" + std::to_string(++n) + ".ini";
      const std::string path = Path(name);
      SetIniTextStore(inStore ? &store : nullptr);
      if (inStore) store.texts[name] = c.file;
      else WriteRaw(path, c.file);
      auto stored = [&] { return inStore ? store.Read(name) : ReadRaw(path); };
      TIniFile ini(path);
      testing::internal::CaptureStderr();
      EXPECT_EQ(ini.ReadString("S", "k", "dflt"), c.damaged ? "dflt" : "1");
      ini.ReadSnapshot();
      EXPECT_EQ(ini.ReadInteger("S", "k", 7), c.damaged ? 7 : 1);
      if (c.damaged) {
        ExpectRefused([&] { ini.WriteString("S", "j", "2"); }, path);
        EXPECT_NO_THROW(ini.DeleteKey("S", "k"));
        EXPECT_TRUE(stored() == c.file) << "the damaged text was changed";
      } else {
        ini.WriteString("S", "k", "2");
        EXPECT_EQ(ini.ReadInteger("S", "k", 7), 2);
      }
      const std::string said = testing::internal::GetCapturedStderr();
      if (c.damaged) {
        EXPECT_NE(said.find(path), std::string::npos) << said;
        EXPECT_EQ(said.find(path), said.rfind(path)) << "said more than once: " << said;
      } else {
        EXPECT_EQ(said, "");
      }
    }
  }
}

// Under a tight memory limit: a file far over the bound is refused without
// being read into memory, and running out of memory while a file within it
// is parsed is no abort. Either reads as missing and refuses a write.
TEST_F(IniFileTest, ReadingUnderATightMemoryLimit) {
#if defined(__SANITIZE_ADDRESS__)
  GTEST_SKIP() << "AddressSanitizer reserves more address space than the limit allows";
#else
  struct Case {
    const char* what;
    std::size_t breaks;  // line breaks after "[S]\nk=1\n"
    const char* told;    // what stderr says
  };
  const Case cases[] = {
      {"50 MiB", std::size_t{50} << 20, "is larger than 1 MiB"},
      {"a MiB of line breaks, over a million lines", (std::size_t{1} << 20) - 8, "out of memory"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string path = Path("lines.ini"), said = Path("said.txt");
    const std::string file = "[S]\nk=1\n" + std::string(c.breaks, '\n');
    WriteRaw(path, file);
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      const int err = ::open(said.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
      if (err < 0 || ::dup2(err, 2) < 0) ::_exit(3);
      // Room for what the process holds now and a few MiB more.
      long pages = 0;
      if (FILE* f = std::fopen("/proc/self/statm", "r")) {
        if (std::fscanf(f, "%ld", &pages) != 1) pages = 0;
        std::fclose(f);
      }
      rlimit lim{};
      lim.rlim_cur = lim.rlim_max = static_cast<rlim_t>(pages) * ::sysconf(_SC_PAGESIZE) + (8 << 20);
      if (pages == 0 || ::setrlimit(RLIMIT_AS, &lim) != 0) ::_exit(3);
      try {
        TIniFile ini(path);
        if (ini.ReadString("S", "k", "dflt") != "dflt") ::_exit(4);
        ini.WriteString("S", "k", "2");
        ::_exit(5);
      } catch (const EIniFileException&) { ::_exit(0); } catch (...) {
        ::_exit(6);
      }
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "status " << status;
    EXPECT_NE(ReadRaw(said).value_or("").find(c.told), std::string::npos) << ReadRaw(said).value_or("");
    EXPECT_TRUE(ReadRaw(path) == file) << "the file was changed";
  }
#endif
}

// In a folder that others may write in, a link planted under the file's
// name is not read (nor written); stderr says so once.
TEST_F(IniFileTest, ALinkInASharedFolderIsNotRead) {
  const std::string shared = Path("games");
  ASSERT_EQ(::mkdir(shared.c_str(), 0700), 0);
  ASSERT_EQ(::chmod(shared.c_str(), 02770), 0);
  WriteRaw(Path("secret.txt"), "[Beste]\nb1=999 Geheim\n");
  ASSERT_EQ(::symlink(Path("secret.txt").c_str(), (shared + "/QuorlX.mrk").c_str()), 0);
  TIniFile ini(shared + "/QuorlX.mrk");
  testing::internal::CaptureStderr();
  EXPECT_EQ(ini.ReadString("Beste", "b1", "dflt"), "dflt");
  EXPECT_EQ(ini.ReadString("Beste", "b1", "dflt"), "dflt");
  const std::string said = testing::internal::GetCapturedStderr();
  EXPECT_NE(said.find(shared + "/QuorlX.mrk"), std::string::npos) << said;
  EXPECT_EQ(said.find("QuorlX.mrk"), said.rfind("QuorlX.mrk")) << "said more than once: " << said;
  ExpectRefused([&] { ini.WriteString("Beste", "b1", "1"); }, shared + "/QuorlX.mrk");
  EXPECT_EQ(ReadRaw(Path("secret.txt")), "[Beste]\nb1=999 Geheim\n");
}

TEST_F(IniFileTest, DeleteKeyRemovesOnlyItsLine) {
  struct Case {
    const char* what;
    const char* before;  // nullptr: no file
    const char* section;
    const char* key;
    const char* after;  // nullptr: still no file
  };
  const Case cases[] = {
      {"removes the line", "[Beste]\r\nb1=x\r\nUser=anna\r\n[anna]\r\nUser=1\r\n", "beste", "USER",
       "[Beste]\r\nb1=x\r\n[anna]\r\nUser=1\r\n"},
      {"removes duplicates too", "[S]\nk=1\nj=2\nk=3\n", "S", "k", "[S]\nj=2\n"},
      {"missing key", "[S]\nj=2\n", "S", "k", "[S]\nj=2\n"},
      {"missing section", "[T]\nk=2\n", "S", "k", "[T]\nk=2\n"},
      {"missing file", nullptr, "S", "k", nullptr},
  };
  const std::string path = Path("delete.ini");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ::unlink(path.c_str());
    if (c.before) WriteRaw(path, c.before);
    TIniFile ini(path);
    EXPECT_NO_THROW(ini.DeleteKey(c.section, c.key));
    EXPECT_EQ(ReadRaw(path), c.after ? std::optional<std::string>(c.after) : std::nullopt);
    EXPECT_EQ(ini.ReadString(c.section, c.key, "dflt"), "dflt");
  }
  // Deleting reports no failure, even where writing is refused.
  ASSERT_EQ(::symlink("target.ini", Path("link.ini").c_str()), 0);
  WriteRaw(Path("target.ini"), "[S]\nk=1\n");
  TIniFile link(Path("link.ini"));
  EXPECT_NO_THROW(link.DeleteKey("S", "k"));
  EXPECT_EQ(ReadRaw(Path("target.ini")), "[S]\nk=1\n");
  EXPECT_EQ(ListDir(dir_), (std::vector<std::string>{"link.ini", "target.ini"}));
}

// ---------------------------------------------------------------- refusals

// Refusals that hold for root too.
TEST_F(IniFileTest, RefusedWriteRaisesTheErrorAndChangesNothing) {
  WriteRaw(Path("plain"), "not a folder");
  WriteRaw(Path("target.ini"), "[S]\nk=1\n");
  ASSERT_EQ(::symlink("target.ini", Path("link.ini").c_str()), 0);
  ASSERT_EQ(::symlink("nowhere.ini", Path("dangling.ini").c_str()), 0);
  ASSERT_EQ(::mkdir(Path("folder.ini").c_str(), 0755), 0);
  const std::vector<std::string> before = ListDir(dir_);

  std::vector<std::string> paths = {Path("plain/x.ini"),  Path("nofolder/x.ini"), Path("link.ini"),
                                    Path("dangling.ini"), Path("folder.ini"),     Path("")};
  if (fs::exists("/proc/self")) paths.push_back("/proc/quorlx-test.ini");
  for (const std::string& path : paths) {
    SCOPED_TRACE(path);
    TIniFile ini(path);
    ExpectRefused([&] { ini.WriteString("S", "k", "2"); }, path);
    ExpectRefused([&] { ini.WriteInteger("S", "k", 2); }, path);
    ExpectRefused([&] { ini.WriteBool("S", "k", false); }, path);
  }
  EXPECT_EQ(ListDir(dir_), before);
  EXPECT_EQ(ReadRaw(Path("target.ini")), "[S]\nk=1\n");
  EXPECT_FALSE(fs::exists(Path("nowhere.ini")));
  EXPECT_FALSE(fs::exists("/proc/quorlx-test.ini"));
  // Reading follows the link.
  EXPECT_EQ(TIniFile(Path("link.ini")).ReadInteger("S", "k", 0), 1);
}

TEST_F(IniFileTest, RefusedWriteWithoutPermission) {
  const std::string file = Path("ro.ini");
  WriteRaw(file, "[S]\nk=1\n");
  {
    quorlx_test::WriteBarrier barrier(file, 0444);
    if (!barrier.Holds()) GTEST_SKIP() << "nothing here stops this user from writing";
    TIniFile ro(file);
    ExpectRefused([&] { ro.WriteString("S", "k", "2"); }, file);
  }
  EXPECT_EQ(ReadRaw(file), "[S]\nk=1\n");

  // A writable file in a folder without the right to write.
  ASSERT_EQ(::mkdir(Path("locked").c_str(), 0755), 0);
  const std::string inner = Path("locked/a.ini");
  WriteRaw(inner, "[S]\nk=1\n");
  TIniFile locked(inner);
  {
    quorlx_test::WriteBarrier barrier(Path("locked"), 0555);
    ExpectRefused([&] { locked.WriteString("S", "k", "2"); }, inner);
  }
  // The keys written before a refusal stay written.
  locked.WriteString("S", "a", "1");
  {
    quorlx_test::WriteBarrier barrier(Path("locked"), 0555);
    ExpectRefused([&] { locked.WriteString("S", "b", "1"); }, inner);
  }
  EXPECT_EQ(ReadRaw(inner), "[S]\nk=1\na=1\n");
  EXPECT_EQ(ListDir(Path("locked")), std::vector<std::string>{"a.ini"});
}

// ---------------------------------------------------------------- permissions

TEST_F(IniFileTest, PermissionsOfOldAndNewFiles) {
  const mode_t oldMask = ::umask(022);
  const std::string kept = Path("kept.ini");
  WriteRaw(kept, "[S]\nk=1\n");
  ASSERT_EQ(::chmod(kept.c_str(), 0640), 0);
  TIniFile(kept).WriteString("S", "k", "2");
  EXPECT_EQ(ModeOf(kept), 0640u);

  TIniFile(Path("new.ini")).WriteString("S", "k", "1");
  EXPECT_EQ(ModeOf(Path("new.ini")), 0644u);

  // A shared games folder: the group may write the new file.
  const std::string shared = Path("games");
  ASSERT_EQ(::mkdir(shared.c_str(), 0775), 0);
  ASSERT_EQ(::chmod(shared.c_str(), 02775), 0);
  TIniFile(shared + "/q.mrk").WriteString("S", "k", "1");
  EXPECT_EQ(ModeOf(shared + "/q.mrk"), 0664u);
  struct stat ds, fsst;
  ASSERT_EQ(::stat(shared.c_str(), &ds), 0);
  ASSERT_EQ(::stat((shared + "/q.mrk").c_str(), &fsst), 0);
  EXPECT_EQ(fsst.st_gid, ds.st_gid);
  ::umask(oldMask);
}

// ---------------------------------------------------------------- the user's folder

TEST_F(IniFileTest, BareNameLiesInTheUsersDataFolder) {
  {
    const std::string xdg = Path("xdg");
    EnvVar x("XDG_DATA_HOME", xdg.c_str());
    TIniFile ini("QuorlX.mrk");
    EXPECT_EQ(ini.FileName(), xdg + "/quorlx/QuorlX.mrk");
    EXPECT_EQ(ini.ReadString("S", "k", "dflt"), "dflt");
    ini.DeleteKey("S", "k");
    EXPECT_FALSE(fs::exists(xdg)) << "the folder is made by the first write only";
    ini.WriteString("S", "k", "v");
    EXPECT_EQ(ModeOf(xdg + "/quorlx"), 0700u);
    EXPECT_EQ(ReadRaw(xdg + "/quorlx/QuorlX.mrk"), "[S]\nk=v\n");
  }
  {
    // A relative XDG_DATA_HOME is ignored.
    EnvVar x("XDG_DATA_HOME", "relative/data");
    EnvVar h("HOME", Path("home").c_str());
    TIniFile ini("QuorlX.mrk");
    EXPECT_EQ(ini.FileName(), Path("home") + "/.local/share/quorlx/QuorlX.mrk");
    ini.WriteBool("S", "laut", false);
    EXPECT_EQ(ReadRaw(ini.FileName()), "[S]\nlaut=0\n");
  }
  {
    EnvVar x("XDG_DATA_HOME", nullptr);
    EnvVar h("HOME", nullptr);
    struct passwd* pw = ::getpwuid(::getuid());
    ASSERT_NE(pw, nullptr);
    EXPECT_EQ(TIniFile("QuorlX.mrk").FileName(), std::string(pw->pw_dir) + "/.local/share/quorlx/QuorlX.mrk");
  }
  {
    // The folder cannot be made: the write error names the full path.
    WriteRaw(Path("file"), "");
    EnvVar x("XDG_DATA_HOME", Path("file").c_str());
    TIniFile ini("QuorlX.mrk");
    ExpectRefused([&] { ini.WriteString("S", "k", "v"); }, Path("file") + "/quorlx/QuorlX.mrk");
  }
}

// ---------------------------------------------------------------- killed writers

// A writer killed at any moment leaves the old or the complete new file. A
// temporary it had just named may stay until the next write sweeps it.
TEST_F(IniFileTest, KilledWriterLeavesOldOrNewFile) {
  const std::string name = "QuorlX.mrk";
  const std::string path = Path(name);
  // A file of some 40 KB, so that a kill often lands inside a write; its
  // lines stay short of the bound of a damaged file.
  std::string filler;
  for (int k = 0; k < 500; ++k) filler += "f" + std::to_string(k) + "=" + std::string(60, 'f') + "\n";
  const std::string head = "[Beste]\nb1=100 Anna\n[fill]\n" + filler + "[anna]\nlaut=1\n";
  const std::string tail = "[bert]\nhund=2\n";
  auto payload = [](long i) {
    return std::to_string(i) + ":" + std::string(1000 + (i % 7) * 400, static_cast<char>('a' + i % 26));
  };
  auto expected = [&](long i) { return head + "pad=" + payload(i) + "\n" + tail; };
  WriteRaw(path, expected(0));

  std::random_device rd;
  const unsigned seed = rd();
  SCOPED_TRACE("seed " + std::to_string(seed));
  std::mt19937 rng(seed);
  std::set<std::string> allowedTemps;
  long last = 0;
  int roundsWithTemp = 0;
  for (int round = 0; round < 40; ++round) {
    int pipeFds[2];
    ASSERT_EQ(::pipe(pipeFds), 0);
    const long start = last + 1;
    pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      ::close(pipeFds[0]);
      try {
        TIniFile ini(path);
        for (long i = start; i < start + 5000; ++i) {
          ini.WriteString("anna", "pad", payload(i));
          char done = 1;
          if (::write(pipeFds[1], &done, 1) != 1) ::_exit(3);
        }
      } catch (...) { ::_exit(2); }
      ::_exit(0);
    }
    ::close(pipeFds[1]);
    const int waitFor = static_cast<int>(rng() % 4);
    char byte;
    for (int k = 0; k < waitFor; ++k)
      if (::read(pipeFds[0], &byte, 1) != 1) break;
    volatile unsigned spin = 0;
    const unsigned spins = rng() % 200000;
    for (unsigned k = 0; k < spins; ++k) spin = spin + 1;
    ::kill(child, SIGKILL);
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ::close(pipeFds[0]);
    ASSERT_TRUE(WIFSIGNALED(status)) << "writer ended by itself, status " << status;

    const std::string content = ReadRaw(path).value_or("<missing>");
    const std::size_t at = content.find("pad=");
    ASSERT_NE(at, std::string::npos) << "round " << round;
    const long i = std::atol(content.c_str() + at + 4);
    ASSERT_GE(i, last) << "round " << round;
    ASSERT_TRUE(content == expected(i)) << "round " << round << ": torn file of " << content.size() << " bytes";
    last = i;

    const std::string prefix = "." + name + "." + std::to_string(child) + ".";
    for (const std::string& entry : ListDir(dir_)) {
      if (entry == name || allowedTemps.count(entry)) continue;
      ASSERT_TRUE(entry.rfind(prefix, 0) == 0 && entry.size() > 4 && entry.compare(entry.size() - 4, 4, ".tmp") == 0)
          << "round " << round << ": stray " << entry;
      allowedTemps.insert(entry);
      ++roundsWithTemp;
    }
  }
  RecordProperty("rounds_with_temp", roundsWithTemp);
  // Where the folder has unnamed files, the new file gets its temporary name
  // only for the instant before the rename, so a kill leaves one rarely (a
  // named temporary that lives through the whole write leaves one in about a
  // third of the rounds).
  const int probe = ::open(dir_.c_str(), O_TMPFILE | O_WRONLY | O_CLOEXEC, 0600);
  if (probe >= 0) {
    ::close(probe);
    EXPECT_LE(roundsWithTemp, 4);
  }

  TIniFile(path).WriteString("anna", "pad", payload(last + 1));
  EXPECT_EQ(ReadRaw(path), expected(last + 1));
  EXPECT_EQ(ListDir(dir_), std::vector<std::string>{name});
}

}  // namespace
