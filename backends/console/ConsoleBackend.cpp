#include "backends/console/ConsoleBackend.h"

#include <poll.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <deque>

#include "toolkit/Timeline.h"

namespace {

std::int64_t Now() {
  timespec ts;
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return static_cast<std::int64_t>(ts.tv_sec) * 1'000'000'000 + ts.tv_nsec;
}

class ConsoleBackend : public Backend {
 public:
  ConsoleBackend(int input, std::FILE* out) : input_(input), out_(out) {}

  std::uint32_t Ticks() override { return timeline_.Ticks(Now()); }
  void Sleep(std::uint32_t ms) override { WaitUntil(timeline_.SleepDeadline(Now(), ms)); }
  std::uint64_t Seed() override { return static_cast<std::uint64_t>(Now()); }

  // No window: the frames go nowhere.
  void CreateWindow(const std::string&, int, int) override {}
  void SetCaption(const std::string&) override {}
  void SetIcon(const std::vector<CursorImage>&) override {}
  void ShowWindow() override {}
  void DestroyWindow() override {}
  void Present(const std::uint32_t*, int, int) override {}
  TPoint WindowPosition() override { return {0, 0}; }
  void SetWindowPosition(TPoint) override {}
  void Minimize() override {}
  // Said and closed at once: nothing waits for a player to read it.
  void ShowMessage(const std::string& title, const std::string& text, int) override {
    std::fprintf(out_, "message %s: %s\n", title.c_str(), text.c_str());
    std::fflush(out_);
  }

  bool PollEvent(InputEvent& ev) override {
    Read(0);
    if (events_.empty()) return false;
    ev = events_.front().event;
    // A key that came after the last wait's end may start a step.
    if (events_.front().at > timeline_.LastWake()) timeline_.InputTaken(Now());
    events_.pop_front();
    return true;
  }
  bool TakeCloseRequest() override {
    Read(0);
    for (auto it = events_.begin(); it != events_.end(); ++it)
      if (it->event.kind == InputEvent::CloseRequest) {
        events_.erase(it);
        return true;
      }
    return false;
  }
  void WaitEvent(std::uint32_t ms) override {
    if (ms == 0 || Read(0)) return;
    if (ms >= kUnlimitedWait) {
      Read(-1);
      return;
    }
    const std::int64_t deadline = timeline_.WaitDeadline(Now(), ms);
    for (std::int64_t now = Now(); now < deadline; now = Now())
      if (Read(static_cast<int>((deadline - now + 999'999) / 1'000'000))) {
        timeline_.WaitCutShort();
        return;
      }
    timeline_.Woke(deadline);
  }
  // No pointer: it rests outside the window.
  TPoint PointerPosition() override { return pointer_; }
  void PlaceWindowUnderPointer(TPoint) override {}
  void WarpPointer(TPoint p) override {
    pointer_ = p;
    InputEvent ev;
    ev.kind = InputEvent::MouseMove;
    ev.x = p.X;
    ev.y = p.Y;
    ev.time = Ticks();
    events_.push_back({ev, Now()});
  }
  std::string ClipboardText() override { return ""; }
  CursorHandle CreateCursor(const CursorImage&) override { return nullptr; }
  void SetCursor(CursorHandle, bool) override {}

  // A synchronous sound takes its length, as a wait on the schedule.
  void PlayWave(const std::string& name, const std::uint8_t* wav, std::size_t size, bool async) override {
    const std::int64_t start = Now();
    std::fprintf(out_, "sound %s\n", name.c_str());
    std::fflush(out_);
    WavInfo info;
    if (!async && ParseWav(wav, size, info))
      WaitUntil(timeline_.Start(start, false) + static_cast<std::int64_t>(info.durationMs) * 1'000'000);
  }

 private:
  struct Queued {
    InputEvent event;
    std::int64_t at;  // when it was read
  };

  // True when events are waiting; else takes what the input brings
  // within `timeoutMs` (-1: no limit).
  bool Read(int timeoutMs) { return !events_.empty() || Take(timeoutMs); }

  // Reads what comes within `timeoutMs`, if anything; true when it did.
  bool Take(int timeoutMs) {
    if (ended_) return false;
    pollfd p{input_, POLLIN, 0};
    if (poll(&p, 1, timeoutMs) <= 0) return false;
    char buf[64];
    const ssize_t n = read(input_, buf, sizeof buf);
    if (n < 0 && errno == EINTR) return false;
    if (n <= 0) return End();
    for (ssize_t i = 0; i < n; ++i) Key(buf[i]);
    return true;
  }

  bool End() {
    ended_ = true;
    InputEvent ev;
    ev.kind = InputEvent::CloseRequest;
    ev.time = Ticks();
    events_.push_back({ev, Now()});
    return true;
  }

  void Key(char c) {
    InputEvent ev;
    ev.kind = InputEvent::Key;
    ev.time = Ticks();
    if (c == '\n' || c == '\r') ev.key = VK_RETURN;
    else if (c == ' ') ev.key = VK_SPACE;
    else if (c == 0x1b) ev.key = VK_ESCAPE;
    else if (c >= '0' && c <= '9') ev.key = VK_0 + (c - '0');
    else return;
    events_.push_back({ev, Now()});
  }

  // Waits until the deadline, or until the input ends (the close
  // request); keys that come meanwhile wait in the queue.
  void WaitUntil(std::int64_t deadline) {
    for (std::int64_t now = Now(); now < deadline; now = Now()) {
      if (ended_) return;
      Take(static_cast<int>((deadline - now + 999'999) / 1'000'000));
    }
    timeline_.Woke(deadline);
  }

  const int input_;
  std::FILE* const out_;
  Timeline timeline_{Now()};
  std::deque<Queued> events_;
  bool ended_ = false;
  TPoint pointer_{-1, -1};
};

}  // namespace

std::unique_ptr<Backend> CreateConsoleBackend(int input, std::FILE* out) {
  return std::make_unique<ConsoleBackend>(input, out);
}
