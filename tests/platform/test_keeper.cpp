// The keeper of the shared file: what it answers, what it refuses, which
// files it works on, and how a save survives a kill.

#include <gtest/gtest.h>
#include <fcntl.h>
#include <sys/file.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "platform/ini/IniFile.h"
#include "platform/ini/Keeper.h"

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
    pid_ = ForkKeeper(place_, [login] { return login; }, fd_);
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

TIniChanges One(const std::string& section, const std::string& key, const std::string& value,
                bool remove = false) {
  TIniChanges c;
  if (remove) c.DeleteKey(section, key);
  else c.WriteString(section, key, value);
  return c;
}

// An update that expects `key` of `section` to read `value` (a missing
// key reading as the free row) and then writes one of the list's rows.
TIniChanges Expecting(const std::string& section, const std::string& key, const std::string& value) {
  TIniChanges c;
  c.Expect(section, key, value, "000 ***************");
  c.WriteString("Beste", "b2", "040 Carla");
  return c;
}

// The player "carla" may change her own section, the ten rows and "User"
// with her own name, and expect the keys she may change to hold a value;
// anything else is refused whole, the file untouched, and said on stderr.
// An expectation that no longer holds is its own answer, said nowhere.
// The keeper goes on serving.
TEST_F(KeeperTest, OnlyWhatIsThePlayersIsChanged) {
  struct Case {
    const char* name;
    std::string fields;  // of an 'U' request, or another kind's
    char kind;
    const char* answer;  // "Y" done, "N" refused, "C" not made: the file changed meanwhile
  };
  TIniChanges mixed = One("carla", "laut", "0");
  mixed.WriteString("bert", "laut", "1");
  const Case cases[] = {
      {"her own section", One("carla", "hund", "2").Encode(), 'U', "Y"},
      {"a row of the list", One("Beste", "b10", "001 Carla").Encode(), 'U', "Y"},
      {"User with her name", One("Beste", "User", "carla").Encode(), 'U', "Y"},
      {"User deleted (the list cleared)", One("Beste", "User", "", true).Encode(), 'U', "Y"},
      {"a row expected as it is", Expecting("Beste", "b1", "050 Anna").Encode(), 'U', "Y"},
      {"a free row expected free", Expecting("Beste", "b5", "000 ***************").Encode(), 'U', "Y"},
      {"User expected with another name", Expecting("Beste", "User", "anna").Encode(), 'U', "Y"},
      {"her own key expected", Expecting("carla", "laut", "1").Encode(), 'U', "Y"},
      {"a row expected otherwise", Expecting("Beste", "b1", "060 Bert").Encode(), 'U', "C"},
      {"another player's section", One("bert", "laut", "1").Encode(), 'U', "N"},
      {"another player's section, deleted", One("bert", "laut", "", true).Encode(), 'U', "N"},
      {"another player's section, expected", Expecting("bert", "laut", "0").Encode(), 'U', "N"},
      {"her name in another case", One("CARLA", "laut", "0").Encode(), 'U', "N"},
      {"User with another name", One("Beste", "User", "bert").Encode(), 'U', "N"},
      {"a key of the list beyond the rows", One("Beste", "b11", "x").Encode(), 'U', "N"},
      {"a key of the list beyond the rows, expected", Expecting("Beste", "b11", "x").Encode(), 'U', "N"},
      {"the list's section in another case", One("beste", "b1", "x").Encode(), 'U', "N"},
      {"a new section", One("zz", "a", "b").Encode(), 'U', "N"},
      {"one allowed change and one not", mixed.Encode(), 'U', "N"},
      {"a row longer than a line may be", One("Beste", "b3", "030 " + std::string(5000, 'x')).Encode(), 'U', "N"},
      {"an unknown kind of change", std::string("\1\0\0\0X\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0", 21), 'U', "N"},
      {"trailing bytes", One("carla", "hund", "2").Encode() + "x", 'U', "N"},
      {"a change cut off", One("carla", "hund", "2").Encode().substr(0, 10), 'U', "N"},
      {"a path to read", "/etc/shadow", 'O', "N"},
      {"a read with a path", "/etc/shadow", 'R', "N"},
      {"an unknown request", "", 'x', "N"},
  };
  StderrCapture err(dir_ / "stderr");
  Fork();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    WriteText(File(), kStart);
    EXPECT_EQ(Ask(c.kind, c.fields), c.answer);
    const std::string said = err.Since();
    if (c.answer == std::string("Y")) {
      EXPECT_NE(ReadText(File()), kStart);
      EXPECT_EQ(said, "");
    } else if (c.answer == std::string("C")) {
      EXPECT_EQ(ReadText(File()), kStart);
      EXPECT_EQ(said, "");
    } else {
      EXPECT_EQ(ReadText(File()), kStart);
      EXPECT_EQ(std::count(said.begin(), said.end(), '\n'), 1) << said;
      EXPECT_EQ(said.rfind("quorlx", 0), 0u) << said;
    }
  }
  EXPECT_EQ(Ask('R', ""), std::string("F") + kStart) << "the keeper still serves";
  EXPECT_EQ(EndKeeper(), 0) << "it ends when the game's end closes";
}

// A request that breaks the framing ends the keeper, saying so.
TEST_F(KeeperTest, ACutOffOrOversizedRequestEndsTheKeeper) {
  struct Case {
    const char* name;
    std::string bytes;
  };
  const std::string huge = Frame('U', std::string(kKeeperRequestLimit, 'x'));
  const Case cases[] = {
      {"a length cut off", std::string("\5\0", 2)},
      {"a body cut off", Frame('U', One("carla", "hund", "2").Encode()).substr(0, 12)},
      {"larger than the limit", huge.substr(0, 4)},
      {"a length of 4 GiB", std::string("\xff\xff\xff\xff", 4)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    StderrCapture err(dir_ / "stderr");
    Fork();
    ASSERT_EQ(send(fd_, c.bytes.data(), c.bytes.size(), MSG_NOSIGNAL), static_cast<ssize_t>(c.bytes.size()));
    shutdown(fd_, SHUT_WR);
    EXPECT_EQ(Answer(fd_), "");
    EXPECT_EQ(EndKeeper(), 1);
    const std::string said = err.Text();
    EXPECT_EQ(std::count(said.begin(), said.end(), '\n'), 1) << said;
    EXPECT_EQ(ReadText(File()), kStart);
  }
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
      {"the companion writable by others", false,
       [](const fs::path&, const fs::path& j) { chmod(j.c_str(), 0666); }},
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
    if (fs::is_regular_file(File())) {
      EXPECT_EQ(ReadText(File()), kStart);
    }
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
  struct stat before {}, after {};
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
  pid_ = StartKeeper(place_, [] { return std::string("carla"); });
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
    } catch (const EIniFileException& e) {
      EXPECT_EQ(e.Message(), "In " + path + " kann nicht geschrieben werden");
    }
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
    const pid_t keeper = StartKeeper(place_, [] { return std::string("carla"); });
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
