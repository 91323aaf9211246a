// How long a save and a read of the settings file take: straight to the
// disk (a player's own file), through a keeper forked by this process, and
// through the keeper's service at the socket QUORLX_BENCH_KEEPER_SOCKET
// names (bench/keeper_start.sh starts one); and what starting and ending a
// keeper costs the program's start.
//   ./build/quorlx_bench --benchmark_filter='Save|Read|Keeper|Service'
#include <benchmark/benchmark.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "ini/IniFile.h"
#include "base/Login.h"
#include "keeper/Keeper.h"
#include "settings/FileKeys.h"
#include "keeper/KeeperClient.h"

namespace {

// A folder as the package leaves the shared one, with a file of a few
// players and the best list.
std::string MakeFolder() {
  char tmpl[] = "/tmp/quorlx-bench-save-XXXXXX";
  const std::string dir = mkdtemp(tmpl);
  std::FILE* f = std::fopen((dir + "/QuorlX.mrk").c_str(), "w");
  std::fputs("[Beste]\n", f);
  for (int i = 1; i <= 10; ++i) std::fprintf(f, "b%d=%03d Spieler %d\n", i, 100 - i, i);
  for (int p = 0; p < 20; ++p) std::fprintf(f, "[spieler%d]\nlaut=1\nhund=0\nviel=0\nohne=0\nschnell=0\n", p);
  std::fclose(f);
  std::fclose(std::fopen((dir + "/QuorlX.mrk.journal").c_str(), "w"));
  return dir;
}

void RemoveFolder(const std::string& dir) {
  std::remove((dir + "/QuorlX.mrk").c_str());
  std::remove((dir + "/QuorlX.mrk.journal").c_str());
  rmdir(dir.c_str());
}

// The five options of one player, each save with other values.
TIniChanges Options(int round, const std::string& who = "carla") {
  TIniChanges c;
  c.WriteBool(who, "laut", round % 2);
  c.WriteInteger(who, "hund", round % 3);
  c.WriteBool(who, "viel", round % 2);
  c.WriteBool(who, "ohne", round % 2);
  c.WriteInteger(who, "schnell", round % 3);
  return c;
}

std::string Carla() { return "carla"; }

// The folder for one bench, its file reached straight or through a keeper
// of its own, which ends with the folder.
class Folder {
 public:
  explicit Folder(bool keeper) {
    if (keeper) pid_ = StartKeeper({dir, "QuorlX.mrk", geteuid()}, Unit1::FileKeys(), Carla);
  }
  ~Folder() {
    RouteIniFile(path, nullptr);
    if (pid_ > 0) waitpid(pid_, nullptr, 0);
    RemoveFolder(dir);
  }
  Folder(const Folder&) = delete;
  Folder& operator=(const Folder&) = delete;

  const std::string dir = MakeFolder(), path = dir + "/QuorlX.mrk";

 private:
  pid_t pid_ = -1;
};

void Save(benchmark::State& state, bool keeper) {
  const Folder folder(keeper);
  int round = 0;
  for (auto _ : state) {
    TIniFile ini(folder.path);
    ini.UpdateFile(Options(++round));
  }
}

void Read(benchmark::State& state, bool keeper) {
  const Folder folder(keeper);
  for (auto _ : state) {
    TIniFile ini(folder.path);
    ini.ReadSnapshot();
    benchmark::DoNotOptimize(ini.ReadString("Beste", "b10", ""));
  }
}

void BM_SaveOptionsDirect(benchmark::State& state) { Save(state, false); }
void BM_SaveOptionsThroughKeeper(benchmark::State& state) { Save(state, true); }
void BM_ReadListDirect(benchmark::State& state) { Read(state, false); }
void BM_ReadListThroughKeeper(benchmark::State& state) { Read(state, true); }
BENCHMARK(BM_SaveOptionsDirect)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_SaveOptionsThroughKeeper)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ReadListDirect)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ReadListThroughKeeper)->Unit(benchmark::kMicrosecond);

// Forking the keeper at start and its end at the close.
void BM_KeeperStartAndEnd(benchmark::State& state) {
  const std::string dir = MakeFolder();
  for (auto _ : state) {
    int fd = -1;
    const pid_t pid = ForkKeeper({dir, "QuorlX.mrk", geteuid()}, Unit1::FileKeys(), Carla, fd);
    close(fd);
    waitpid(pid, nullptr, 0);
  }
  RemoveFolder(dir);
}
BENCHMARK(BM_KeeperStartAndEnd)->Unit(benchmark::kMicrosecond);

// Through the keeper's service: one connection for each read and save, as
// the game makes them; the player is whoever runs the bench, and so is
// the service (or root).
const char* ServiceSocket(benchmark::State& state) {
  const char* socket = std::getenv("QUORLX_BENCH_KEEPER_SOCKET");
  if (!socket) state.SkipWithError("QUORLX_BENCH_KEEPER_SOCKET names no keeper's socket");
  return socket;
}
const std::string kServicePath = "/quorlx-bench-service/QuorlX.mrk";

void BM_SaveOptionsThroughService(benchmark::State& state) {
  const char* socket = ServiceSocket(state);
  if (!socket) return;
  ConnectKeeper(socket, kServicePath, {0, getuid()});
  const std::string me = LoginNameOf(getuid());
  int round = 0;
  for (auto _ : state) {
    TIniFile ini(kServicePath);
    ini.UpdateFile(Options(++round, me));
  }
  RouteIniFile(kServicePath, nullptr);
}
BENCHMARK(BM_SaveOptionsThroughService)->Unit(benchmark::kMicrosecond);

void BM_ReadListThroughService(benchmark::State& state) {
  const char* socket = ServiceSocket(state);
  if (!socket) return;
  ConnectKeeper(socket, kServicePath, {0, getuid()});
  for (auto _ : state) {
    TIniFile ini(kServicePath);
    ini.ReadSnapshot();
    benchmark::DoNotOptimize(ini.ReadString("Beste", "b10", ""));
  }
  RouteIniFile(kServicePath, nullptr);
}
BENCHMARK(BM_ReadListThroughService)->Unit(benchmark::kMicrosecond);

// What the start pays: the route and the first read.
void BM_ServiceConnectAndFirstRead(benchmark::State& state) {
  const char* socket = ServiceSocket(state);
  if (!socket) return;
  for (auto _ : state) {
    ConnectKeeper(socket, kServicePath, {0, getuid()});
    TIniFile ini(kServicePath);
    benchmark::DoNotOptimize(ini.ReadSnapshot());
    RouteIniFile(kServicePath, nullptr);
  }
}
BENCHMARK(BM_ServiceConnectAndFirstRead)->Unit(benchmark::kMicrosecond);

}  // namespace
