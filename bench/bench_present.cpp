// Measures showing a frame in the real window of the SDL backend, on the
// display the environment names (X11; Wayland with SDL_VIDEODRIVER=wayland):
// the whole window, and the board's rectangle, as the game shows a field
// lit or put out. Prints key=value lines, the median of 300 presents each in
// milliseconds, that scripts/bench.sh gathers into its table.
//   quorlx_bench_present SCALE
#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "backends/sdl/SdlBackend.h"

namespace {

constexpr int kW = 500, kH = 388;

double MedianMs(Backend& b, std::vector<std::uint32_t>& frame, const TRect& part) {
  std::vector<double> ms;
  for (int i = 0; i < 300; ++i) {
    // Every present shows other pixels than the one before.
    std::fill(frame.begin(), frame.end(), 0x00204080u + static_cast<std::uint32_t>(i) * 0x00010101u);
    const auto start = std::chrono::steady_clock::now();
    b.PresentRect(frame.data(), kW, kH, part);
    ms.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
    InputEvent ev;
    while (b.PollEvent(ev)) {}
  }
  std::nth_element(ms.begin(), ms.begin() + ms.size() / 2, ms.end());
  return ms[ms.size() / 2];
}

}  // namespace

int main(int argc, char** argv) {
  const int scale = argc == 2 ? std::atoi(argv[1]) : 0;
  if (scale < 1 || scale > 4) {
    std::fprintf(stderr, "usage: quorlx_bench_present SCALE\n");
    return 2;
  }
  std::unique_ptr<Backend> b = CreateSdlBackend(scale);
  std::vector<std::uint32_t> frame(static_cast<std::size_t>(kW) * kH, 0);
  b->CreateWindow("Lurben", kW, kH);
  b->ShowWindow();
  b->Present(frame.data(), kW, kH);
  // The window is shown and settled before anything is measured.
  for (int i = 0; i < 50; ++i) {
    InputEvent ev;
    while (b->PollEvent(ev)) {}
    b->WaitEvent(10);
  }
  std::printf("present_frame_ms_scale%d=%.4f\n", scale, MedianMs(*b, frame, TRect{0, 0, kW, kH}));
  std::printf("present_board_ms_scale%d=%.4f\n", scale, MedianMs(*b, frame, TRect{50, 70, 320, 338}));
  b->DestroyWindow();
  return 0;
}
