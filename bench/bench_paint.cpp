// How long composing a frame of the main window takes, and drawing text.
//   cmake --preset default -DQUORLX_BENCH=ON && cmake --build build --target quorlx_bench
//   ./build/quorlx_bench
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <memory>

#include "app/Unit1.h"
#include "toolkit/Resources.h"
#include "backends/headless/HeadlessBackend.h"
#include "settings/SharedFolder.h"

namespace {

// Composing is measured alone: the test backend's keeping a copy of every
// frame shown (a quarter of a full frame's time) is left out; the real
// program's showing is measured in the real window.
class ComposeOnlyBackend : public HeadlessBackend {
 public:
  void Present(const std::uint32_t*, int, int) override {}
};

void SetUpWindow() {
  setenv("XDG_DATA_HOME", "/tmp/quorlx-bench", 1);
  Unit1::SetSharedFolderForTests("/nonexistent/");
  InitPlatform(std::make_unique<ComposeOnlyBackend>());
  RegisterEmbeddedResources();
  Application->CreateForm(Unit1::FormQuorl);
}

void BM_ComposeMainWindow(benchmark::State& state) {
  SetUpWindow();
  for (auto _ : state) {
    Application->InvalidateWindow();
    Application->PaintNow();
    benchmark::DoNotOptimize(Application->Frame().data());
  }
  ShutdownPlatform();
}
BENCHMARK(BM_ComposeMainWindow)->Unit(benchmark::kMicrosecond);

// What a step of a playback costs: one field lit or put out, composed
// only where it changed.
void BM_ComposeLitField(benchmark::State& state) {
  SetUpWindow();
  bool lit = false;
  for (auto _ : state) {
    lit = !lit;
    Unit1::FormQuorl->gruen->SetVisible(lit);
    Application->PaintNow();
    benchmark::DoNotOptimize(Application->Frame().data());
  }
  ShutdownPlatform();
}
BENCHMARK(BM_ComposeLitField)->Unit(benchmark::kMicrosecond);

void BM_CreateMainWindow(benchmark::State& state) {
  for (auto _ : state) {
    SetUpWindow();
    ShutdownPlatform();
  }
}
BENCHMARK(BM_CreateMainWindow)->Unit(benchmark::kMillisecond);

void BM_DrawLabelText(benchmark::State& state) {
  TBitmap b;
  b.SetSize(300, 60);
  TCanvas* c = b.Canvas();
  c->Font.SetName("Arial");
  c->Font.SetHeight(24);
  c->Font.SetBold(true);
  c->SetBkMode(TRANSPARENT);
  for (auto _ : state) c->TextOut(0, 0, "Soll diese Liste wirklich");
}
BENCHMARK(BM_DrawLabelText)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
