// The keeper of the shared file: what it answers, what it refuses, which
// files it works on, and how a save survives a kill.

#include <gtest/gtest.h>
#include <fcntl.h>
#include <sys/file.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "ini/IniFile.h"
#include "keeper/Keeper.h"
#include "settings/FileKeys.h"

namespace {

namespace fs = std::filesystem;

std::string ReadText(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

void WriteText(const fs::path& p, const std::string& text) {
  std::ofstream out(p, std::ios::binary | std::ios::trunc);
  out << text;
}

// What the keeper wrote on stderr while the object lived.
class StderrCapture {
 public:
  explicit StderrCapture(const fs::path& file) : file_(file) {
    std::fflush(stderr);
    saved_ = dup(2);
    const int fd = open(file.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    dup2(fd, 2);
    close(fd);
  }
  ~StderrCapture() { Restore(); }
  std::string Text() {
    Restore();
    return ReadText(file_);
  }
  // What was said since the last call (processes forked meanwhile too).
  std::string Since() {
    std::fflush(stderr);
    const std::string all = ReadText(file_);
    const std::string news = all.substr(std::min(seen_, all.size()));
    seen_ = all.size();
    return news;
  }

 private:
  void Restore() {
    if (saved_ < 0) return;
    std::fflush(stderr);
    dup2(saved_, 2);
    close(saved_);
    saved_ = -1;
  }
  fs::path file_;
  int saved_ = -1;
  std::size_t seen_ = 0;
};

std::string Frame(char kind, const std::string& fields) {
  const std::uint32_t n = static_cast<std::uint32_t>(fields.size() + 1);
  std::string f;
  for (int i = 0; i < 4; ++i) f.push_back(static_cast<char>(n >> (8 * i) & 0xFF));
  return f + kind + fields;
}

// The answer's kind and fields; "" when the keeper closed instead.
std::string Answer(int fd) {
  unsigned char head[4];
  if (recv(fd, head, 4, MSG_WAITALL) != 4) return "";
  const std::uint32_t n = head[0] | head[1] << 8 | head[2] << 16 | static_cast<std::uint32_t>(head[3]) << 24;
  std::string body(n, '\0');
  if (n > 0 && recv(fd, body.data(), n, MSG_WAITALL) != static_cast<ssize_t>(n)) return "";
  return body;
}

// How the keeper ended: its exit status, or -1 when it was still running
// after two seconds.
int ExitOf(pid_t pid) {
  for (int i = 0; i < 200; ++i) {
    int status = 0;
    if (waitpid(pid, &status, WNOHANG) == pid) return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  kill(pid, SIGKILL);
  waitpid(pid, nullptr, 0);
  return -1;
}

const char* const kStart = "[Beste]\nb1=050 Anna\nUser=anna\n[bert]\nlaut=0\n[carla]\nlaut=1\n";

// A folder set up as the package sets up the shared one: the file and its
// companion exist and belong to the owner (here whoever runs the test).
class KeeperTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string tmpl = (fs::temp_directory_path() / "quorlx-keeper-XXXXXX").string();
    ASSERT_NE(mkdtemp(tmpl.data()), nullptr);
    dir_ = tmpl;
    place_ = {dir_.string(), "QuorlX.mrk", geteuid()};
    WriteText(File(), kStart);
    WriteText(Journal(), "");
  }
  void TearDown() override {
    if (fd_ >= 0) close(fd_);
    if (pid_ > 0) ExitOf(pid_);
    std::error_code ec;
    fs::remove_all(dir_, ec);
  }
  fs::path File() const { return dir_ / "QuorlX.mrk"; }
  fs::path Journal() const { return dir_ / "QuorlX.mrk.journal"; }

  void Fork(const std::string& login = "carla") {
    pid_ = ForkKeeper(
        place_, Unit1::FileKeys(), [login] { return login; }, fd_);
    ASSERT_GT(pid_, 0);
  }
  std::string Ask(char kind, const std::string& fields) {
    const std::string f = Frame(kind, fields);
    EXPECT_EQ(send(fd_, f.data(), f.size(), MSG_NOSIGNAL), static_cast<ssize_t>(f.size()));
    return Answer(fd_);
  }
  int EndKeeper() {
    close(fd_);
    fd_ = -1;
    const int e = ExitOf(pid_);
    pid_ = -1;
    return e;
  }

  fs::path dir_;
  SharedIniPlace place_;
  pid_t pid_ = -1;
  int fd_ = -1;
};

TIniChanges One(const std::string& section, const std::string& key, const std::string& value, bool remove = false) {
  TIniChanges c;
  if (remove) c.DeleteKey(section, key);
  else c.WriteString(section, key, value);
  return c;
}

// A full list held by anna, and two players' options.
const char* const kFull =
    "[Beste]\nb1=090 Anna\nb2=080 Bert\nb3=070 Carla\nb4=060 Dora\nb5=050 Emil\nb6=040 Fritz\nb7=030 Gert\n"
    "b8=020 Hans\nb9=015 Ida\nb10=010 Jan\nUser=anna\n[bert]\nlaut=0\n[carla]\nlaut=1\n";
const std::vector<std::string> kFullRows = {"090 Anna",  "080 Bert", "070 Carla", "060 Dora", "050 Emil",
                                            "040 Fritz", "030 Gert", "020 Hans",  "015 Ida",  "010 Jan"};
const char* const kFree = "000 ***************";

// The file's list section with these rows and holder, and what follows it in kFull.
std::string FullWith(const std::vector<std::string>& rows, const std::string& user) {
  std::string out = "[Beste]\n";
  for (int i = 0; i < 10; ++i) out += "b" + std::to_string(i + 1) + "=" + rows[i] + "\n";
  if (!user.empty()) out += "User=" + user + "\n";
  return out + "[bert]\nlaut=0\n[carla]\nlaut=1\n";
}

// A save of the list as the game sends it: the rows it read expected,
// the ten rows written, "User" when the entry took rank 1.
TIniChanges ListSave(const std::vector<std::string>& seen, const std::vector<std::string>& rows,
                     const std::string& user = "") {
  TIniChanges c;
  for (int i = 0; i < 10; ++i) c.Expect("Beste", "b" + std::to_string(i + 1), seen[i], kFree);
  for (int i = 0; i < 10; ++i) c.WriteString("Beste", "b" + std::to_string(i + 1), rows[i]);
  if (!user.empty()) c.WriteString("Beste", "User", user);
  return c;
}

// A clear as the game sends it; `first`: the entry that has just taken
// rank 1, written ahead of the free rows.
TIniChanges Clear(const std::string& first = "") {
  TIniChanges c;
  if (!first.empty()) c.WriteString("Beste", "b1", first);
  for (int i = 1; i <= 10; ++i) c.WriteString("Beste", "b" + std::to_string(i), kFree);
  c.DeleteKey("Beste", "User");
  return c;
}

// The options save of the game: the five keys in their order.
TIniChanges Options(const std::string& login, const std::string& laut = "0", const std::string& hund = "2") {
  TIniChanges c;
  c.WriteString(login, "laut", laut);
  c.WriteString(login, "hund", hund);
  c.WriteString(login, "viel", "1");
  c.WriteString(login, "ohne", "0");
  c.WriteString(login, "schnell", "1");
  return c;
}

std::vector<std::string> With(std::vector<std::string> rows, int at, const std::string& entry) {
  rows.insert(rows.begin() + at, entry);
  rows.pop_back();
  return rows;
}

// Every request a player's code could send, each to a keeper of its own
// for the login given, with the answer and the file afterwards: what a
// save of the game makes is taken, anything else refused whole, the file
// untouched, and said in one line on stderr. An expectation that no
// longer holds is its own answer, said nowhere.
TEST_F(KeeperTest, OnlyWhatASaveOfTheGameMakesIsTaken) {
  struct Case {
    const char* name;
    const char* login;
    std::string file;    // before
    std::string fields;  // of an 'U' request, or another kind's
    char kind;
    const char* answer;  // "Y" done, "N" refused, "C" not made: the file changed meanwhile
    std::string after;   // the file afterwards; empty: as it was
  };
  const std::vector<std::string> entry = With(kFullRows, 4, "055 Carla");
  const std::vector<std::string> best = With(kFullRows, 0, "091 Carla");
  const std::vector<std::string> freeRows(10, kFree);
  TIniChanges twoEntries = ListSave(kFullRows, With(With(kFullRows, 4, "055 Carla"), 5, "052 Carla"));
  TIniChanges wiped = ListSave(kFullRows, freeRows);
  TIniChanges userGone = ListSave(kFullRows, entry);
  userGone.DeleteKey("Beste", "User");
  TIniChanges farbe = Options("carla");
  farbe.WriteString("carla", "farbe", "blau");
  TIniChanges mixed = Options("carla");
  mixed.WriteString("bert", "laut", "1");
  TIniChanges deletes;
  for (int i = 0; i < 12000; ++i) deletes.DeleteKey("al", "k");
  TIniChanges ownExpected = Options("carla");
  ownExpected.Expect("carla", "laut", "1", "");
  const std::string twins = std::string(kFull) + "[hsAnna]\nlaut=1\n";
  const std::string stuffed = std::string(kFull) + "[al]\nlaut=1\njunk=" + std::string(600, 'x') + "\n";
  const Case cases[] = {
      // What the game sends.
      {"the game's own five-key save", "carla", kFull, Options("carla").Encode(), 'U', "Y",
       std::string(kFull).substr(0, std::strlen(kFull) - std::strlen("laut=1\n")) +
           "laut=0\nhund=2\nviel=1\nohne=0\nschnell=1\n"},
      {"a first options save", "dora", kFull, Options("dora").Encode(), 'U', "Y",
       std::string(kFull) + "[dora]\nlaut=0\nhund=2\nviel=1\nohne=0\nschnell=1\n"},
      {"an entry save", "carla", kFull, ListSave(kFullRows, entry).Encode(), 'U', "Y", FullWith(entry, "anna")},
      {"an entry on rank 1 with User", "carla", kFull, ListSave(kFullRows, best, "carla").Encode(), 'U', "Y",
       FullWith(best, "carla")},
      {"a clear by the best", "anna", kFull, Clear().Encode(), 'U', "Y", FullWith(freeRows, "")},
      {"a clear by the one whose score took rank 1", "carla", kFull, Clear("091").Encode(), 'U', "Y",
       FullWith(freeRows, "")},
      {"a row expected otherwise", "carla", kFull, ListSave(With(kFullRows, 0, "099 Bert"), entry).Encode(), 'U', "C",
       ""},
      // What no game sends.
      {"a forged row", "carla", kFull, One("Beste", "b1", "999 Mallory").Encode(), 'U', "N", ""},
      {"a forged row in a save", "carla", kFull, ListSave(kFullRows, With(kFullRows, 0, "099 Mallory")).Encode(), 'U',
       "N", ""},
      {"an entry where the rule does not place it", "carla", kFull,
       ListSave(kFullRows, With(kFullRows, 0, "055 Carla")).Encode(), 'U', "N", ""},
      {"a name too long", "carla", kFull, ListSave(kFullRows, With(kFullRows, 4, "055 Carlacarlacarlac")).Encode(), 'U',
       "N", ""},
      {"a wiped list", "carla", kFull, wiped.Encode(), 'U', "N", ""},
      {"a clear by someone other than the best", "carla", kFull, Clear().Encode(), 'U', "N", ""},
      {"a clear claiming a rank 1 that is not", "carla", kFull, Clear("080").Encode(), 'U', "N", ""},
      {"a clear of a list that is not full", "anna", kStart, Clear().Encode(), 'U', "N", ""},
      {"User deleted", "carla", kFull, One("Beste", "User", "", true).Encode(), 'U', "N", ""},
      {"User deleted with an entry", "carla", kFull, userGone.Encode(), 'U', "N", ""},
      {"User set by another", "carla", kFull, One("Beste", "User", "carla").Encode(), 'U', "N", ""},
      {"User emptied", "carla", kFull, One("Beste", "User", "").Encode(), 'U', "N", ""},
      {"User set to another with her rank 1", "carla", kFull, ListSave(kFullRows, best, "bert").Encode(), 'U', "N", ""},
      {"a second entry in one update", "carla", kFull, twoEntries.Encode(), 'U', "N", ""},
      {"a key of the list beyond the rows", "carla", kFull, One("Beste", "b11", "x").Encode(), 'U', "N", ""},
      {"an option key the game never writes", "carla", kFull, farbe.Encode(), 'U', "N", ""},
      {"an oversized value", "carla", kFull, Options("carla", "0", "1000").Encode(), 'U', "N", ""},
      {"a value that is no number", "carla", kFull, Options("carla", std::string(400, 'x')).Encode(), 'U', "N", ""},
      {"her own key deleted", "carla", kFull, One("carla", "laut", "", true).Encode(), 'U', "N", ""},
      {"her own key expected", "carla", kFull, ownExpected.Encode(), 'U', "N", ""},
      {"her section grown beyond a few hundred bytes", "al", stuffed, Options("al").Encode(), 'U', "N", ""},
      {"another player's section", "carla", kFull, One("bert", "laut", "1").Encode(), 'U', "N", ""},
      {"her name in another case", "carla", kFull, Options("CARLA").Encode(), 'U', "N", ""},
      {"one allowed change and one not", "carla", kFull, mixed.Encode(), 'U', "N", ""},
      {"the update of 12,000 deletes", "al", stuffed, deletes.Encode(), 'U', "N", ""},
      {"the login beste, her options", "beste", kFull, Options("beste").Encode(), 'U', "N", ""},
      {"the login BESTE, her options", "BESTE", kFull, Options("BESTE").Encode(), 'U', "N", ""},
      {"the login beste, her entry", "beste", kFull, ListSave(kFullRows, With(kFullRows, 4, "055 B")).Encode(), 'U',
       "Y", FullWith(With(kFullRows, 4, "055 B"), "anna")},
      {"a login only a case from another's section", "hsanna", twins, Options("hsanna").Encode(), 'U', "N", ""},
      {"that login's entry", "hsanna", twins, ListSave(kFullRows, entry).Encode(), 'U', "Y",
       FullWith(entry, "anna") + "[hsAnna]\nlaut=1\n"},
      {"the other login of the two", "hsAnna", twins, One("hsAnna", "laut", "0").Encode(), 'U', "Y",
       std::string(kFull) + "[hsAnna]\nlaut=0\n"},
      {"a login with a ']'", "a]b", kFull, Options("a]b").Encode(), 'U', "N", ""},
      {"a login only an umlaut's case from another's section", "jürgen", std::string(kFull) + "[Jürgen]\nlaut=1\n",
       Options("jürgen").Encode(), 'U', "N", ""},
      {"a section of her login's letters in Latin-1 (another login's bytes)", "Jürgen",
       std::string(kFull) + "[J\xfcrgen]\nlaut=1\n", One("Jürgen", "laut", "0").Encode(), 'U', "N", ""},
      {"her section of her login's very bytes in Latin-1", "J\xfcrgen", std::string(kFull) + "[J\xfcrgen]\nlaut=1\n",
       One("J\xfcrgen", "laut", "0").Encode(), 'U', "Y", std::string(kFull) + "[J\xfcrgen]\nlaut=0\n"},
      {"another's section stored in Latin-1", "jürgen", std::string(kFull) + "[J\xfcrgen]\nlaut=1\n",
       One("jürgen", "laut", "0").Encode(), 'U', "N", ""},
      {"a user id without a login: her options", "", kFull, Options("Spieler").Encode(), 'U', "N", ""},
      {"a user id without a login: her rank 1, placed without a holder", "", kFull,
       ListSave(kFullRows, best, "Spieler").Encode(), 'U', "Y", FullWith(best, "")},
      {"a user id without a login: a clear of a list held by no one", "", FullWith(kFullRows, ""), Clear().Encode(),
       'U', "N", ""},
      {"a name with ESC", "carla", kFull, ListSave(kFullRows, With(kFullRows, 4, "055 Ca\x1b[2Jrla")).Encode(), 'U',
       "N", ""},
      {"a name with BEL", "carla", kFull, ListSave(kFullRows, With(kFullRows, 4, "055 Carla\a")).Encode(), 'U', "N",
       ""},
      {"a name with U+202E", "carla", kFull, ListSave(kFullRows, With(kFullRows, 4, "055 \u202eCarla")).Encode(), 'U',
       "N", ""},
      {"a name with U+0085", "carla", kFull, ListSave(kFullRows, With(kFullRows, 4, "055 Car\u0085la")).Encode(), 'U',
       "N", ""},
      {"a name with letters beyond Latin-1", "carla", kFull,
       ListSave(kFullRows, With(kFullRows, 4, "055 Łukaszř")).Encode(), 'U', "Y",
       FullWith(With(kFullRows, 4, "055 Łukaszř"), "anna")},
      // What the keeper does not understand.
      {"an unknown kind of change", "carla", kFull, std::string("\1\0\0\0X\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0", 21), 'U',
       "N", ""},
      {"trailing bytes", "carla", kFull, One("carla", "hund", "2").Encode() + "x", 'U', "N", ""},
      {"a change cut off", "carla", kFull, One("carla", "hund", "2").Encode().substr(0, 10), 'U', "N", ""},
      {"a path to read", "carla", kFull, "/etc/shadow", 'O', "N", ""},
      {"a read with a path", "carla", kFull, "/etc/shadow", 'R', "N", ""},
      {"an unknown request", "carla", kFull, "", 'x', "N", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    WriteText(File(), c.file);
    StderrCapture err(dir_ / "stderr");
    Fork(c.login);
    EXPECT_EQ(Ask(c.kind, c.fields), c.answer);
    EXPECT_EQ(ReadText(File()), c.after.empty() ? c.file : c.after);
    EXPECT_EQ(EndKeeper(), 0) << "it serves on and ends when the game's end closes";
    const std::string said = err.Text();
    EXPECT_EQ(std::count(said.begin(), said.end(), '\n'), c.answer == std::string("N") ? 1 : 0) << said;
    if (!said.empty()) { EXPECT_EQ(said.rfind("quorlx", 0), 0u) << said; }
  }
}

// A refusal because of the login is said once: each of her option saves
// is refused, her list entries still save.
TEST_F(KeeperTest, ALoginThatCannotHaveItsOwnSectionIsSaidOnce) {
  WriteText(File(), kFull);
  StderrCapture err(dir_ / "stderr");
  Fork("Beste");
  EXPECT_EQ(Ask('U', Options("Beste").Encode()), "N");
  EXPECT_EQ(Ask('U', Options("Beste", "1").Encode()), "N");
  EXPECT_EQ(Ask('U', ListSave(kFullRows, With(kFullRows, 4, "055 B")).Encode()), "Y");
  EXPECT_EQ(EndKeeper(), 0);
  const std::string said = err.Text();
  EXPECT_EQ(std::count(said.begin(), said.end(), '\n'), 1) << said;
  EXPECT_EQ(ReadText(File()), FullWith(With(kFullRows, 4, "055 B"), "anna"));
}

// A read hands over the list and the asker's own section, nothing of the
// other players', in the file's order and bytes.
TEST_F(KeeperTest, AReadHoldsOnlyTheListAndTheAskersSection) {
  const std::string file =
      "; a comment\r\n[anna]\r\nlaut=0\r\n[Beste]\r\nb1=050 Anna\r\nUser=anna\r\n[bert]\r\nhund=2\r\n"
      "[carla]\r\nlaut=1\r\nviel=1\r\n[dora]\r\nlaut=1";
  struct Case {
    const char* login;
    const char* answer;
  };
  const Case cases[] = {
      {"carla", "[Beste]\r\nb1=050 Anna\r\nUser=anna\r\n[carla]\r\nlaut=1\r\nviel=1\r\n"},
      {"anna", "[anna]\r\nlaut=0\r\n[Beste]\r\nb1=050 Anna\r\nUser=anna\r\n"},
      {"dora", "[Beste]\r\nb1=050 Anna\r\nUser=anna\r\n[dora]\r\nlaut=1"},
      {"emil", "[Beste]\r\nb1=050 Anna\r\nUser=anna\r\n"},
      {"Carla", "[Beste]\r\nb1=050 Anna\r\nUser=anna\r\n"},  // [carla] is another player's
      {"beste", "[Beste]\r\nb1=050 Anna\r\nUser=anna\r\n"},
  };
  WriteText(File(), file);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.login);
    Fork(c.login);
    EXPECT_EQ(Ask('R', ""), std::string("F") + c.answer);
    EXPECT_EQ(EndKeeper(), 0);
  }
  EXPECT_EQ(ReadText(File()), file);
}

// One service for every game: a connection that breaks the framing, asks
// what no game asks or sends what it does not understand is ended, said
// in one line; the service serves the next connection as before.
class KeeperServiceTest : public KeeperTest {
 protected:
  void Start(KeeperLimits limits = {}, const std::string& login = "carla") {
    pid_ = ForkKeeperService(
        place_, Unit1::FileKeys(), [login] { return login; }, limits, address_, lifeline_);
    ASSERT_GT(pid_, 0);
  }
  void TearDown() override {
    for (int fd : dialled_) close(fd);
    if (lifeline_ >= 0) close(lifeline_);
    KeeperTest::TearDown();
  }
  // A new connection to the service.
  int Dial() {
    const int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    struct sockaddr_un addr {};
    addr.sun_family = AF_UNIX;
    std::memcpy(addr.sun_path + 1, address_.data() + 1, address_.size() - 1);
    const socklen_t len = static_cast<socklen_t>(offsetof(struct sockaddr_un, sun_path) + address_.size());
    EXPECT_EQ(connect(fd, reinterpret_cast<const struct sockaddr*>(&addr), len), 0);
    const struct timeval patience = {5, 0};
    setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &patience, sizeof patience);
    dialled_.push_back(fd);
    return fd;
  }
  static std::string AskOn(int fd, char kind, const std::string& fields) {
    const std::string f = Frame(kind, fields);
    (void)!send(fd, f.data(), f.size(), MSG_NOSIGNAL);
    return Answer(fd);
  }
  // Whether the keeper closed `fd`, within a few seconds.
  static bool Closed(int fd) {
    char byte;
    return recv(fd, &byte, 1, 0) == 0;
  }
  // Whether a new connection is served (and closed again).
  bool Serves() {
    const int fd = Dial();
    const bool served = AskOn(fd, 'R', "").rfind("F[Beste]", 0) == 0 && kill(pid_, 0) == 0;
    close(fd);
    dialled_.pop_back();
    return served;
  }

  std::string address_;
  int lifeline_ = -1;
  std::vector<int> dialled_;
};

TEST_F(KeeperServiceTest, ABadRequestEndsItsConnectionNeverTheService) {
  struct Case {
    const char* name;
    std::string bytes;
    const char* answer;  // before the connection closes
  };
  const Case cases[] = {
      {"a length cut off", std::string("\5\0", 2), ""},
      {"a body cut off", Frame('U', One("carla", "hund", "2").Encode()).substr(0, 12), ""},
      {"larger than the limit", Frame('U', std::string(kKeeperRequestLimit, 'x')).substr(0, 4), ""},
      {"a length of 4 GiB", std::string("\xff\xff\xff\xff", 4), ""},
      {"a frame of no kind", std::string("\0\0\0\0", 4), ""},
      {"an unknown request", Frame('x', ""), "N"},
      {"an update it does not understand", Frame('U', "junk"), "N"},
      {"a forged row", Frame('U', One("Beste", "b1", "999 Mallory").Encode()), "N"},
  };
  WriteText(File(), kFull);
  StderrCapture err(dir_ / "stderr");
  Start();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const int fd = Dial();
    ASSERT_EQ(send(fd, c.bytes.data(), c.bytes.size(), MSG_NOSIGNAL), static_cast<ssize_t>(c.bytes.size()));
    shutdown(fd, SHUT_WR);
    EXPECT_EQ(Answer(fd), c.answer);
    EXPECT_TRUE(Closed(fd)) << "the connection was not ended";
    EXPECT_TRUE(Serves()) << "the next game was not served";
    const std::string said = err.Since();
    EXPECT_EQ(std::count(said.begin(), said.end(), '\n'), 1) << said;
    EXPECT_EQ(ReadText(File()), kFull);
  }
}

// A player holds a few connections at once: the next is refused at once
// with its own answer, said once, and another player's connection, or
// hers once one has ended, is served.
TEST_F(KeeperServiceTest, APlayerHoldsHerShareOfConnectionsAtMost) {
  StderrCapture err(dir_ / "stderr");
  KeeperLimits limits;
  limits.perPlayer = 4;
  Start(limits);
  std::vector<int> held;
  for (int i = 0; i < 4; ++i) held.push_back(Dial());
  for (int i = 0; i < 20; ++i) {
    const int fd = Dial();
    EXPECT_EQ(Answer(fd), "B");
    EXPECT_TRUE(Closed(fd));
  }
  EXPECT_EQ(AskOn(held[3], 'R', "").substr(0, 1), "F") << "a held connection is still served";
  close(held[0]);
  dialled_.erase(dialled_.begin());
  std::this_thread::sleep_for(std::chrono::milliseconds(50));
  EXPECT_TRUE(Serves());
  const std::string said = err.Since();
  EXPECT_EQ(std::count(said.begin(), said.end(), '\n'), 1) << said;
  EXPECT_NE(said.find("share of 4"), std::string::npos) << said;
}

// A connection that asks nothing, and a frame whose rest never comes, are
// ended after their deadlines; the service then ends after its time
// without connections.
TEST_F(KeeperServiceTest, IdleConnectionsAndHalfFramesAreEnded) {
  KeeperLimits limits;
  limits.idleMs = 300;
  limits.frameMs = 200;
  limits.lingerMs = 500;
  StderrCapture err(dir_ / "stderr");
  Start(limits);
  const int idle = Dial();
  const int half = Dial();
  const std::string f = Frame('R', "");
  ASSERT_EQ(send(half, f.data(), 3, MSG_NOSIGNAL), 3);
  const auto t0 = std::chrono::steady_clock::now();
  EXPECT_TRUE(Closed(half));
  EXPECT_TRUE(Closed(idle));
  EXPECT_LT(std::chrono::steady_clock::now() - t0, std::chrono::seconds(3));
  const std::string said = err.Since();
  EXPECT_NE(said.find("asked nothing"), std::string::npos) << said;
  EXPECT_NE(said.find("did not come"), std::string::npos) << said;
  EXPECT_EQ(ExitOf(pid_), 0) << "the service did not end after its time without connections";
  pid_ = -1;
}

// An entry, or a clear on the strength of a new rank 1, is taken only when
// the player's last entry lies at least the least time of its score ago
// (1 point: 2,353 ms; 91 points: 59,713 ms), whatever the rows hold.
TEST_F(KeeperTest, AnEntryIsTakenOnlyWhenItsScoreCouldHaveBeenPlayed) {
  struct Case {
    const char* name;
    TIniChanges update;
    long long since;  // ms since her last entry
    IniUpdate done;
  };
  const std::vector<std::string> best = With(kFullRows, 0, "091 Carla");
  const std::vector<std::string> low = With(kFullRows, 9, "011 Carla");
  const Case cases[] = {
      {"91 points 59,713 ms after the last", ListSave(kFullRows, best, "carla"), 59713, IniUpdate::Done},
      {"91 points 59,712 ms after the last", ListSave(kFullRows, best, "carla"), 59712, IniUpdate::Refused},
      {"a clear on a new 91 too soon", Clear("091"), 30000, IniUpdate::Refused},
      {"a clear on a new 91 in time", Clear("091"), 60000, IniUpdate::Done},
      {"11 points 12,453 ms after the last", ListSave(kFullRows, low), 12453, IniUpdate::Done},
      {"11 points 5,000 ms after the last", ListSave(kFullRows, low), 5000, IniUpdate::Refused},
      {"options at once", Options("carla"), 0, IniUpdate::Done},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    WriteText(File(), kFull);
    Referee referee(Unit1::FileKeys(), "carla");
    referee.SetSinceLastEntry(c.since);
    EXPECT_EQ(UpdateSharedIni(place_, c.update, &referee), c.done);
    if (c.done == IniUpdate::Refused) { EXPECT_EQ(ReadText(File()), kFull); }
  }
  // Four levels and the first press of the fifth: 1953 + (225 + 570 + 915 +
  // 1260) + 10 x 175 + 4 x 1000 + 1605 + 175.
  EXPECT_EQ(Unit1::LeastPlayMs(11), 12453);
}

// Ten entries of 91 points in a row, as fast as a forger sends them: the
// first is taken, the second kept for its time (as a second copy's would
// be), the other eight are refused, and so is her clear of another's full
// list on the strength of a new 91 right after: the list is neither filled
// nor wiped.
TEST_F(KeeperServiceTest, TenForgedEntriesInARowPlaceOne) {
  WriteText(File(), kFull);
  StderrCapture err(dir_ / "stderr");
  KeeperLimits limits;
  limits.pace = true;
  Start(limits);
  std::vector<std::string> rows = kFullRows;
  for (int i = 0; i < 10; ++i) {
    SCOPED_TRACE(i);
    const int fd = Dial();
    const std::vector<std::string> placed = With(rows, 0, "091 Carla");
    EXPECT_EQ(AskOn(fd, 'U', ListSave(rows, placed, "carla").Encode()), i <= 1 ? "Y" : "N");
    if (i == 0) rows = placed;
    close(fd);
    dialled_.pop_back();
  }
  EXPECT_EQ(ReadText(File()), FullWith(rows, "carla"));
  WriteText(File(), kFull);
  const int fd = Dial();
  EXPECT_EQ(AskOn(fd, 'U', Clear("091").Encode()), "N");
  EXPECT_EQ(ReadText(File()), kFull);
}

// Two copies of the game of one player that end close together: both
// entries are taken, the later one placed once it could have been played
// (1 point: 2,353 ms after the first), into the list as it is then.
TEST_F(KeeperServiceTest, ALaterEntryOfTheSamePlayerIsPlacedWhenItsTimeHasCome) {
  const std::vector<std::string> freeRows(10, kFree);
  WriteText(File(), FullWith(freeRows, ""));
  KeeperLimits limits;
  limits.pace = true;
  Start(limits);
  // Each copy read the empty list and took rank 1 in it.
  const std::vector<std::string> first = With(freeRows, 0, "001 Carla");
  EXPECT_EQ(AskOn(Dial(), 'U', ListSave(freeRows, first, "carla").Encode()), "Y");
  const auto t0 = std::chrono::steady_clock::now();
  // The other's save finds the list changed and, as the game does, places
  // its entry again into the list as it is.
  EXPECT_EQ(AskOn(Dial(), 'U', ListSave(freeRows, With(freeRows, 0, "001 Zoe"), "carla").Encode()), "C");
  EXPECT_EQ(AskOn(Dial(), 'U', ListSave(first, With(first, 1, "001 Zoe")).Encode()), "Y");
  EXPECT_EQ(ReadText(File()), FullWith(first, "carla")) << "placed before its time";
  // An equal score lands below the ones there.
  const std::string both = FullWith(With(first, 1, "001 Zoe"), "carla");
  while (ReadText(File()) != both && std::chrono::steady_clock::now() - t0 < std::chrono::seconds(8))
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  EXPECT_EQ(ReadText(File()), both);
  EXPECT_GE(std::chrono::steady_clock::now() - t0, std::chrono::milliseconds(2000));
}

// One player's refusals say a bounded number of lines however many
// connections she opens.
TEST_F(KeeperServiceTest, APlayersRefusalsSayABoundedNumberOfLines) {
  WriteText(File(), kFull);
  StderrCapture err(dir_ / "stderr");
  KeeperLimits limits;
  limits.linesPerMinute = 5;
  Start(limits);
  for (int i = 0; i < 40; ++i) {
    const int fd = Dial();
    EXPECT_EQ(AskOn(fd, 'U', One("Beste", "b1", "999 Mallory").Encode()), "N");
    close(fd);
    dialled_.pop_back();
  }
  EXPECT_TRUE(Serves());
  const std::string said = err.Since();
  EXPECT_EQ(std::count(said.begin(), said.end(), '\n'), 6) << said;
  EXPECT_NE(said.find("not said"), std::string::npos) << said;
}

// The keeper works only on a file and companion that the installation's
// owner holds and nobody else may write; anything else is refused, also
// for reading, and said.
TEST_F(KeeperTest, AFileSomeoneElseCouldHaveWrittenIsRefused) {
  struct Case {
    const char* name;
    bool needsRoot;
    void (*prepare)(const fs::path& file, const fs::path& journal);
  };
  const Case cases[] = {
      {"the file writable by others", false, [](const fs::path& f, const fs::path&) { chmod(f.c_str(), 0666); }},
      {"the companion writable by others", false, [](const fs::path&, const fs::path& j) { chmod(j.c_str(), 0666); }},
      {"the file a symbolic link", false,
       [](const fs::path& f, const fs::path&) {
         fs::rename(f, f.string() + ".real");
         fs::create_symlink(f.string() + ".real", f);
       }},
      {"the file missing", false, [](const fs::path& f, const fs::path&) { fs::remove(f); }},
      {"the companion missing", false, [](const fs::path&, const fs::path& j) { fs::remove(j); }},
      {"the file a folder", false,
       [](const fs::path& f, const fs::path&) {
         fs::remove(f);
         fs::create_directory(f);
       }},
      {"the file owned by a player", true,
       [](const fs::path& f, const fs::path&) { (void)chown(f.c_str(), 12345, static_cast<gid_t>(-1)); }},
      {"the companion owned by a player", true,
       [](const fs::path&, const fs::path& j) { (void)chown(j.c_str(), 12345, static_cast<gid_t>(-1)); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    if (c.needsRoot && geteuid() != 0) continue;
    fs::remove_all(dir_);
    fs::create_directory(dir_);
    WriteText(File(), kStart);
    WriteText(Journal(), "");
    c.prepare(File(), Journal());
    StderrCapture err(dir_ / "stderr");
    EXPECT_FALSE(ReadSharedIni(place_));
    EXPECT_EQ(UpdateSharedIni(place_, One("carla", "hund", "2")), IniUpdate::Refused);
    const std::string said = err.Text();
    EXPECT_EQ(std::count(said.begin(), said.end(), '\n'), 2) << said;
    if (fs::is_regular_file(File())) { EXPECT_EQ(ReadText(File()), kStart); }
  }
}

// A shared file made hostile, too large or with a line too long, is
// damaged as any settings file is: it reads as nothing, a save is refused
// and leaves it as it was, and the keeper says so once.
TEST_F(KeeperTest, ADamagedFileIsReadAsNothingAndNotRewritten) {
  struct Case {
    const char* name;
    std::string file;
  };
  const Case cases[] = {
      {"larger than 1 MiB", "[carla]\nhund=1\n" + std::string(1024 * 1024, '\n')},
      {"a line longer than 4096 bytes", "[carla]\nhund=1\n[Beste]\nb1=" + std::string(4097, 'x') + "\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    WriteText(File(), c.file);
    StderrCapture err(dir_ / "stderr");
    EXPECT_EQ(ReadSharedIni(place_), std::nullopt);
    EXPECT_EQ(UpdateSharedIni(place_, One("carla", "hund", "2")), IniUpdate::Refused);
    EXPECT_EQ(ReadSharedIni(place_), std::nullopt);
    EXPECT_EQ(ReadText(File()), c.file);
    const std::string said = err.Text();
    EXPECT_EQ(std::count(said.begin(), said.end(), '\n'), 1) << said;
  }
}

// A complete companion is a save whose file was cut off: it goes in
// first. An incomplete one is a save killed before the file was touched.
TEST_F(KeeperTest, ACompanionLeftByAKilledSaveIsAppliedOrDropped) {
  const std::string newer = "[Beste]\nb1=060 Carla\n";
  auto record = [](const std::string& data, std::uint32_t sum) {
    std::string r = "QXJ1";
    for (std::uint32_t v : {static_cast<std::uint32_t>(data.size()), sum})
      for (int i = 0; i < 4; ++i) r.push_back(static_cast<char>(v >> (8 * i) & 0xFF));
    return r + data;
  };
  std::uint32_t sum = 2166136261u;
  for (char ch : newer) sum = (sum ^ static_cast<unsigned char>(ch)) * 16777619u;
  struct Case {
    const char* name;
    std::string journal;
    std::string file;   // as the killed save left it
    std::string after;  // what is read
  };
  const Case cases[] = {
      {"complete, file cut off", record(newer, sum), newer.substr(0, 7), newer},
      {"complete, file not yet begun", record(newer, sum), kStart, newer},
      {"cut off", record(newer, sum).substr(0, 20), kStart, kStart},
      {"a wrong checksum", record(newer, sum + 1), kStart, kStart},
      {"only a header", record(newer, sum).substr(0, 12), kStart, kStart},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    WriteText(Journal(), c.journal);
    WriteText(File(), c.file);
    EXPECT_EQ(ReadSharedIni(place_), c.after);
    EXPECT_EQ(ReadText(File()), c.after);
    EXPECT_EQ(fs::file_size(Journal()), 0u);
  }
}

// A save keeps the file's owner and mode: it is rewritten in place, never
// replaced, and no other file appears in the folder.
TEST_F(KeeperTest, ASaveRewritesTheFileInPlace) {
  chmod(File().c_str(), 0664);
  struct stat before {
  }, after{};
  ASSERT_EQ(stat(File().c_str(), &before), 0);
  TIniChanges c;
  c.WriteString("Beste", "b1", "070 Carla");
  c.WriteString("Beste", "User", "carla");
  c.WriteInteger("carla", "hund", 2);
  ASSERT_EQ(UpdateSharedIni(place_, c), IniUpdate::Done);
  ASSERT_EQ(stat(File().c_str(), &after), 0);
  EXPECT_EQ(after.st_ino, before.st_ino);
  EXPECT_EQ(after.st_mode, before.st_mode);
  EXPECT_EQ(after.st_uid, before.st_uid);
  EXPECT_EQ(ReadText(File()), "[Beste]\nb1=070 Carla\nUser=carla\n[bert]\nlaut=0\n[carla]\nlaut=1\nhund=2\n");
  EXPECT_EQ(std::distance(fs::directory_iterator(dir_), fs::directory_iterator()), 2);
}

// A write the system refuses (here a file size limit, as a full disk
// would) refuses the save and says one line with the reason.
TEST_F(KeeperTest, ARefusedWriteIsSaidWithItsReason) {
  // The limit lets the line through, not the save of this file.
  const std::string file = std::string(kStart) + "[zeta]\nk=" + std::string(300, 'x') + "\n";
  WriteText(File(), file);
  StderrCapture err(dir_ / "stderr");
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    signal(SIGXFSZ, SIG_IGN);
    const struct rlimit limit = {200, 200};
    if (setrlimit(RLIMIT_FSIZE, &limit) != 0) _exit(3);
    _exit(UpdateSharedIni(place_, One("carla", "hund", "2")) == IniUpdate::Refused ? 0 : 1);
  }
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
  const std::string said = err.Text();
  EXPECT_EQ(std::count(said.begin(), said.end(), '\n'), 1) << said;
  EXPECT_NE(said.find("could not be saved: File too large"), std::string::npos) << said;
  EXPECT_EQ(ReadText(File()), file);
}

// Another holder of the lock makes the keeper give up after a few
// seconds: the save is refused, nothing waits for ever.
TEST_F(KeeperTest, AHeldLockIsWaitedForAFewSecondsAtMost) {
  const int holder = open(Journal().c_str(), O_RDONLY | O_CLOEXEC);
  ASSERT_EQ(flock(holder, LOCK_EX), 0);
  StderrCapture err(dir_ / "stderr");
  const auto t0 = std::chrono::steady_clock::now();
  EXPECT_EQ(UpdateSharedIni(place_, One("carla", "hund", "2")), IniUpdate::Refused);
  const auto waited = std::chrono::steady_clock::now() - t0;
  EXPECT_LT(waited, std::chrono::seconds(10));
  EXPECT_NE(err.Text().find("locked"), std::string::npos);
  close(holder);
  EXPECT_EQ(ReadText(File()), kStart);
  EXPECT_EQ(UpdateSharedIni(place_, One("carla", "hund", "2")), IniUpdate::Done);
}

// The game's side: a routed file is read and written through its keeper;
// a keeper that has gone gives nothing to read and refuses the save with
// the file's message, and the game's process lives on.
TEST_F(KeeperTest, TheGameReachesTheFileOnlyThroughItsKeeper) {
  const std::string path = File().string();
  StderrCapture err(dir_ / "stderr");
  pid_ = StartKeeper(place_, Unit1::FileKeys(), [] { return std::string("carla"); });
  ASSERT_GT(pid_, 0);
  {
    TIniFile ini(path);
    EXPECT_EQ(ini.ReadString("Beste", "b1", ""), "050 Anna");
    ini.WriteInteger("carla", "hund", 2);
    EXPECT_EQ(ini.ReadInteger("carla", "hund", 0), 2);
    EXPECT_THROW(ini.WriteInteger("bert", "hund", 2), EIniFileException);
    EXPECT_EQ(ini.ReadInteger("bert", "hund", 0), 0);
  }
  err.Since();
  kill(pid_, SIGKILL);
  waitpid(pid_, nullptr, 0);
  pid_ = -1;
  const std::string before = ReadText(File());
  {
    TIniFile ini(path);
    EXPECT_EQ(ini.ReadString("Beste", "b1", "default"), "default");
    try {
      ini.WriteInteger("carla", "hund", 1);
      ADD_FAILURE() << "the save through a dead keeper was not refused";
    } catch (const EIniFileException& e) { EXPECT_EQ(e.Message(), "In " + path + " kann nicht geschrieben werden"); }
    EXPECT_THROW(ini.WriteInteger("carla", "hund", 1), EIniFileException);
    const std::string said = err.Since();
    EXPECT_EQ(std::count(said.begin(), said.end(), '\n'), 1) << "said once: " << said;
  }
  EXPECT_EQ(ReadText(File()), before);
  RouteIniFile(path, nullptr);
}

// kill -9 of the game: its keeper goes too, no process is left.
TEST_F(KeeperTest, TheKeeperGoesWithAKilledGame) {
  ASSERT_EQ(prctl(PR_SET_CHILD_SUBREAPER, 1), 0);
  int pipeFds[2];
  ASSERT_EQ(pipe(pipeFds), 0);
  const pid_t game = fork();
  ASSERT_GE(game, 0);
  if (game == 0) {
    const pid_t keeper = StartKeeper(place_, Unit1::FileKeys(), [] { return std::string("carla"); });
    if (write(pipeFds[1], &keeper, sizeof keeper) != sizeof keeper) _exit(1);
    TIniFile(File().string()).WriteInteger("carla", "hund", 2);  // the keeper is busy once
    for (;;) pause();
  }
  pid_t keeper = -1;
  ASSERT_EQ(read(pipeFds[0], &keeper, sizeof keeper), static_cast<ssize_t>(sizeof keeper));
  ASSERT_GT(keeper, 0);
  close(pipeFds[0]);
  close(pipeFds[1]);
  kill(game, SIGKILL);
  ASSERT_EQ(waitpid(game, nullptr, 0), game);
  EXPECT_NE(ExitOf(keeper), -1) << "the keeper outlived the game";
  prctl(PR_SET_CHILD_SUBREAPER, 0);
}

}  // namespace
