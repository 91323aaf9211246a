// How long removing a key takes on a long settings file: every line of
// the key goes, in one pass over the lines. The file holds N pairs of
// lines in section "Beste", a "User" line and another key each (the list
// cleared on a file that someone filled).
//   cmake --preset default -DQUORLX_BENCH=ON && cmake --build build --target quorlx_bench_inifile
//   ./build/quorlx_bench_inifile
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "ini/IniFile.h"

namespace {

void BM_DeleteKeyOnALongFile(benchmark::State& state) {
  char dir[] = "/tmp/quorlx-bench-ini-XXXXXX";
  if (!mkdtemp(dir)) std::abort();
  const std::string path = std::string(dir) + "/QuorlX.mrk";
  std::string text = "[Beste]\n";
  for (long i = 0; i < state.range(0); ++i) text += "User=ab\nk=1\n";
  for (auto _ : state) {
    state.PauseTiming();
    FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) std::abort();
    std::fwrite(text.data(), 1, text.size(), f);
    std::fclose(f);
    state.ResumeTiming();
    TIniFile(path).DeleteKey("Beste", "User");
  }
  state.counters["bytes"] = static_cast<double>(text.size());
  std::remove(path.c_str());
  rmdir(dir);
}
BENCHMARK(BM_DeleteKeyOnALongFile)->Arg(1000)->Arg(10000)->Arg(80000)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
