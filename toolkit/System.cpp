#include "toolkit/System.h"

#include <unistd.h>

#include <random>

#include "toolkit/Backend.h"
#include "toolkit/Forms.h"
#include "base/Login.h"

// Once the program is closing, no wait holds it. A close request that
// comes during the sleep ends it and is handled at once, so the window
// goes away when asked, even in the middle of a long sleep.
void Sleep(std::uint32_t ms) {
  if (Application && Application->Terminated()) return;
  CurrentBackend().Sleep(ms);
  if (Application) {
    Application->KeepInputOfWait();
    Application->CloseIfAsked();
  }
}

std::uint32_t GetTickCount() { return CurrentBackend().Ticks(); }

void WaitForInput(std::uint32_t ms) {
  if (Application && Application->Terminated()) return;
  CurrentBackend().WaitEvent(ms);
}

bool GetCursorPos(TPoint& p) {
  TPoint local = CurrentBackend().PointerPosition();
  TPoint w = CurrentBackend().WindowPosition();
  p = {local.X + w.X, local.Y + w.Y};
  return true;
}

bool SetCursorPos(int x, int y) {
  TPoint w = CurrentBackend().WindowPosition();
  TPoint local{x - w.X, y - w.Y};
  // The control under the pointer hears of it at the next processing,
  // whether or not the pointer really moved.
  if (!(local == CurrentBackend().PointerPosition())) CurrentBackend().WarpPointer(local);
  else if (Application) Application->QueuePointerMove();
  return true;
}

void ReleaseCapture() {
  if (Application) Application->ReleaseCapture();
}

std::string Backend::LoginName() { return LoginNameOf(getuid()); }

std::string LoginName() { return HasBackend() ? CurrentBackend().LoginName() : LoginNameOf(getuid()); }

namespace {
std::mt19937_64& Generator() {
  static std::mt19937_64 gen(0);
  return gen;
}
}  // namespace

void Randomize() { Generator().seed(CurrentBackend().Seed()); }

void RandSeed(std::uint64_t seed) { Generator().seed(seed); }

int Random(int n) {
  if (n <= 0) return 0;
  std::uniform_int_distribution<int> d(0, n - 1);
  return d(Generator());
}
