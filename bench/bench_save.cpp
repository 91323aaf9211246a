// How long a save and a read of the settings file take: straight to the
// disk (a player's own file) and through the keeper of the shared file,
// and what starting and ending a keeper costs the program's start.
//   ./build/quorlx_bench --benchmark_filter='Save|Read|Keeper'
#include <benchmark/benchmark.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "platform/ini/IniFile.h"
#include "platform/ini/Keeper.h"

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
TIniChanges Options(int round) {
  TIniChanges c;
  c.WriteBool("carla", "laut", round % 2);
  c.WriteInteger("carla", "hund", round % 3);
  c.WriteBool("carla", "viel", round % 2);
  c.WriteBool("carla", "ohne", round % 2);
  c.WriteInteger("carla", "schnell", round % 3);
  return c;
}

std::string Carla() { return "carla"; }

// The folder for one bench, its file reached straight or through a keeper
// of its own, which ends with the folder.
class Folder {
 public:
  explicit Folder(bool keeper) {
    if (keeper) pid_ = StartKeeper({dir, "QuorlX.mrk", geteuid()}, Carla);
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
    const pid_t pid = ForkKeeper({dir, "QuorlX.mrk", geteuid()}, Carla, fd);
    close(fd);
    waitpid(pid, nullptr, 0);
  }
  RemoveFolder(dir);
}
BENCHMARK(BM_KeeperStartAndEnd)->Unit(benchmark::kMicrosecond);

}  // namespace
