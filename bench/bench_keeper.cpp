// How long the keeper holds the shared file's lock for one update on a
// file at its bound: 1 MiB in 160,000 lines, nearly all of them one
// player's section filled before the keeper judged updates, the list and
// the asking player's section after it.
//   cmake -S . -B build-bench -DQUORLX_BENCH=ON -DQUORLX_TESTS=OFF && cmake --build build-bench --target quorlx_bench
//   ./build-bench/quorlx_bench --benchmark_filter='Keeper(Twelve|Entry|Options)'
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "keeper/Referee.h"
#include "keeper/SharedFile.h"
#include "settings/FileKeys.h"

namespace {

// A name of three letters or digits for line i.
std::string Name(long i) {
  const char* digits = "0123456789abcdefghijklmnopqrstuvwxyz";
  std::string s;
  for (int k = 0; k < 3; ++k, i /= 36) s += digits[i % 36];
  return s;
}

// The file: [al] with 160,000 lines "NNN=1" and "xNNN=1" (1 MiB less 500
// bytes), then the list and carla's options.
std::string LongFile() {
  std::string text = "[al]\n";
  for (long i = 0; i < 160000 - 20; ++i) text += (i < 88000 ? "x" : "") + Name(i) + "=1\n";
  text += "[Beste]\n";
  for (int i = 1; i <= 10; ++i)
    text += "b" + std::to_string(i) + "=0" + std::to_string(90 - 5 * i) + " P" + std::to_string(i) + "\n";
  text += "User=anna\n[carla]\nlaut=1\nhund=0\nviel=0\nohne=0\nschnell=0\n";
  return text;
}

void Write(const std::string& path, const std::string& text) {
  std::FILE* f = std::fopen(path.c_str(), "wb");
  if (!f || std::fwrite(text.data(), 1, text.size(), f) != text.size() || std::fclose(f) != 0) std::abort();
}

class Place {
 public:
  Place() {
    char tmpl[] = "/tmp/quorlx-bench-keeper-XXXXXX";
    if (!mkdtemp(tmpl)) std::abort();
    dir_ = tmpl;
    Write(dir_ + "/QuorlX.mrk", text);
    Write(dir_ + "/QuorlX.mrk.journal", "");
  }
  ~Place() {
    std::remove((dir_ + "/QuorlX.mrk").c_str());
    std::remove((dir_ + "/QuorlX.mrk.journal").c_str());
    rmdir(dir_.c_str());
  }
  Place(const Place&) = delete;
  Place& operator=(const Place&) = delete;

  SharedIniPlace Shared() const { return {dir_, "QuorlX.mrk", geteuid()}; }
  void Reset() const { Write(dir_ + "/QuorlX.mrk", text); }

  const std::string text = LongFile();

 private:
  std::string dir_;
};

// One update as the keeper makes it for `login`; the file is put back
// before each (outside the time) when the update changes it.
void Update(benchmark::State& state, const std::string& login, const TIniChanges& changes, IniUpdate expected) {
  const Place place;
  state.counters["bytes"] = static_cast<double>(place.text.size());
  for (auto _ : state) {
    state.PauseTiming();
    if (expected == IniUpdate::Done) place.Reset();
    Referee referee(Unit1::FileKeys(), login);
    state.ResumeTiming();
    if (UpdateSharedIni(place.Shared(), changes, &referee) != expected) state.SkipWithError("another answer");
  }
}

// The flood of deletes that held the lock for 40 s: refused.
void BM_KeeperTwelveThousandDeletes(benchmark::State& state) {
  TIniChanges c;
  for (long i = 0; i < 12000; ++i) c.DeleteKey("al", Name(i));
  Update(state, "al", c, IniUpdate::Refused);
}
BENCHMARK(BM_KeeperTwelveThousandDeletes)->Unit(benchmark::kMillisecond)->Iterations(3);

// The game's save of a new entry: ten rows expected and written, on rank 1 with "User".
void BM_KeeperEntrySave(benchmark::State& state) {
  TIniChanges c;
  const char* rows[10] = {"091 Carla", "085 P1", "080 P2", "075 P3", "070 P4",
                          "065 P5",    "060 P6", "055 P7", "050 P8", "045 P9"};
  for (int i = 1; i <= 10; ++i)
    c.Expect("Beste", "b" + std::to_string(i), "0" + std::to_string(90 - 5 * i) + " P" + std::to_string(i),
             "000 ***************");
  for (int i = 1; i <= 10; ++i) c.WriteString("Beste", "b" + std::to_string(i), rows[i - 1]);
  c.WriteString("Beste", "User", "carla");
  Update(state, "carla", c, IniUpdate::Done);
}
BENCHMARK(BM_KeeperEntrySave)->Unit(benchmark::kMillisecond);

// The game's save of the five options.
void BM_KeeperOptionsSave(benchmark::State& state) {
  TIniChanges c;
  for (const char* key : Unit1::kOptionKeys) c.WriteString("carla", key, "1");
  Update(state, "carla", c, IniUpdate::Done);
}
BENCHMARK(BM_KeeperOptionsSave)->Unit(benchmark::kMillisecond);

}  // namespace
