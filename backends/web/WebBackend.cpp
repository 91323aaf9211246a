#include "backends/web/WebBackend.h"

#include <emscripten.h>

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "backends/web/CaseTable.h"
#include "backends/web/GlyphTable.h"
#include "base/SysUtils.h"

// clang-format off
EM_JS(void, qx_create_window, (int w, int h), { Module.qx.createWindow(w, h); });
EM_JS(void, qx_show, (), { Module.qx.show(); });
EM_JS(void, qx_set_caption, (const char* text), { Module.qx.setCaption(UTF8ToString(text)); });
EM_JS(void, qx_set_icon, (const std::uint32_t* argb, int w, int h), { Module.qx.setIcon(argb, w, h); });
EM_JS(void, qx_present, (const std::uint32_t* px, int w, int h, int x0, int y0, int x1, int y1), {
  Module.qx.present(px, w, h, x0, y0, x1, y1);
});
EM_JS(void, qx_minimize, (), { Module.qx.minimize(); });
EM_JS(int, qx_create_cursor, (const std::uint32_t* argb, int w, int h, int hx, int hy), {
  return Module.qx.createCursor(argb, w, h, hx, hy);
});
EM_JS(void, qx_set_cursor, (int handle, int visible), { Module.qx.setCursor(handle, !!visible); });
EM_JS(int, qx_pending, (), { return Module.qx.events.length; });
// Takes the next event into the fields; its text, if any, is returned
// (malloc'ed) and its kind is -1 when there is none.
EM_JS(char*, qx_take, (int* fields, double* time), {
  var e = Module.qx.take();
  if (!e) { HEAP32[fields >> 2] = -1; return 0; }
  HEAP32[fields >> 2] = e.kind;
  HEAP32[(fields >> 2) + 1] = e.x || 0;
  HEAP32[(fields >> 2) + 2] = e.y || 0;
  HEAP32[(fields >> 2) + 3] = e.button || 0;
  HEAP32[(fields >> 2) + 4] = e.key || 0;
  HEAP32[(fields >> 2) + 5] = e.shift || 0;
  HEAP32[(fields >> 2) + 6] = e.repeat ? 1 : 0;
  HEAP32[(fields >> 2) + 7] = e.code || 0;
  HEAPF64[time >> 3] = e.t;
  return e.text ? Module.qx.newString(e.text) : 0;
});
EM_ASYNC_JS(void, qx_wait, (double deadline, int wakeOnInput), {
  await Module.qx.wait(deadline < 0 ? Infinity : deadline, wakeOnInput);
});
EM_ASYNC_JS(void, qx_message, (const char* title, const char* text), {
  await Module.qx.message(UTF8ToString(title), UTF8ToString(text));
});
EM_JS(char*, qx_clipboard, (), { return Module.qx.newString(Module.qx.clipboard || ""); });
EM_JS(void, qx_text_field, (int x, int y, int w, int h), { Module.qx.textField(x, y, w, h); });
EM_JS(void, qx_play_wave, (const char* name, const std::uint8_t* pcm, int frames, int rate, int bits, int channels), {
  Module.qx.playWave(UTF8ToString(name), pcm, frames, rate, bits, channels);
});
EM_JS(double, qx_seed, (), { return Date.now() * 1000 + performance.now() * 1000; });
EM_JS(void, qx_ended, (), { Module.qx.ended(); });
// clang-format on

namespace {

class WebBackend : public Backend {
 public:
  WebBackend() : origin_(emscripten_get_now()) {}

  // The page's clock in milliseconds since the backend was made. Just
  // after a wait that ran to its end it counts from that end, so the steps
  // of a sequence keep their times and a display takes the sum of its
  // steps, not the sum plus the painting between them (the timers of a
  // page fire a little late, never early).
  std::uint32_t Ticks() override { return TicksOnTimeline(emscripten_get_now()); }
  // Nothing is processed meanwhile; input waits in the page's queue. A
  // sleep that begins just after an input that came after the last wait
  // counts from the input: the press that lit a field or began a display.
  void Sleep(std::uint32_t ms) override { WaitUntil(TimelineBase(emscripten_get_now(), true) + ms); }
  std::uint64_t Seed() override { return static_cast<std::uint64_t>(qx_seed()); }

  void CreateWindow(const std::string& caption, int w, int h) override {
    qx_create_window(w, h);
    SetCaption(caption);
  }
  void SetCaption(const std::string& caption) override { qx_set_caption(caption.c_str()); }
  void SetIcon(const std::vector<CursorImage>& images) override {
    const CursorImage* best = nullptr;
    for (const CursorImage& i : images)
      if (!best || i.width > best->width) best = &i;
    if (best) qx_set_icon(best->argb.data(), best->width, best->height);
  }
  void ShowWindow() override { qx_show(); }
  void DestroyWindow() override {}
  void Present(const std::uint32_t* pixels, int w, int h) override { qx_present(pixels, w, h, 0, 0, w, h); }
  void PresentRect(const std::uint32_t* pixels, int w, int h, const TRect& r) override {
    const int x0 = r.Left < 0 ? 0 : r.Left, y0 = r.Top < 0 ? 0 : r.Top;
    const int x1 = r.Right > w ? w : r.Right, y1 = r.Bottom > h ? h : r.Bottom;
    if (x1 > x0 && y1 > y0) qx_present(pixels, w, h, x0, y0, x1, y1);
  }
  // A page has no window to move: it stays where the page lays it out.
  TPoint WindowPosition() override { return {0, 0}; }
  void SetWindowPosition(TPoint) override {}
  void PlaceWindowUnderPointer(TPoint) override {}
  void Minimize() override { qx_minimize(); }
  void ShowMessage(const std::string& title, const std::string& text) override {
    qx_message(title.c_str(), text.c_str());
  }

  bool PollEvent(InputEvent& ev) override {
    int f[8];
    double t = 0;
    char* text = qx_take(f, &t);
    if (f[0] < 0) return false;
    const double now = emscripten_get_now();
    ev = InputEvent{};
    ev.kind = static_cast<InputEvent::Kind>(f[0]);
    ev.x = f[1];
    ev.y = f[2];
    ev.button = static_cast<TMouseButton>(f[3]);
    ev.key = f[4];
    ev.shift = static_cast<TShiftState>(f[5]);
    ev.repeat = f[6] != 0;
    ev.code = f[7];
    ev.time = TicksOnTimeline(now) - static_cast<std::uint32_t>(now > t ? now - t : 0);
    if (text) {
      ev.text = text;
      std::free(text);
    }
    if (ev.kind == InputEvent::MouseMove || ev.kind == InputEvent::MouseDown || ev.kind == InputEvent::MouseUp)
      pointer_ = {ev.x, ev.y};
    // Input that came while the last wait ran is no start of a step.
    if (t > last_wake_) last_input_ = now;
    return true;
  }
  bool TakeCloseRequest() override { return false; }  // a page is never asked to close
  // A web page has no login: its player is the one without a name.
  std::string LoginName() override { return ""; }

  // A limited wait that input ends early and that is begun again for the
  // rest keeps its deadline; one that begins just after a wait ended
  // counts from that end.
  void WaitEvent(std::uint32_t ms) override {
    if (ms == 0 || qx_pending()) return;
    if (ms >= kUnlimitedWait) {
      qx_wait(-1, 1);
      return;
    }
    const double now = emscripten_get_now();
    const std::uint32_t target = TicksOnTimeline(now) + ms;
    double deadline;
    if (pending_ && target == pending_target_) {
      deadline = pending_deadline_;
    } else if (const double base = TimelineBase(now, false); base != now) {
      deadline = base + static_cast<std::int32_t>(target - TicksAt(base));
    } else {
      deadline = now + ms - std::fmod(now - origin_, 1.0);
    }
    pending_ = false;
    qx_wait(deadline, 1);
    if (qx_pending()) {
      pending_ = true;
      pending_target_ = target;
      pending_deadline_ = deadline;
      return;
    }
    if (emscripten_get_now() >= deadline) last_wake_ = deadline;
  }
  TPoint PointerPosition() override { return pointer_; }
  // The page cannot move the pointer: the game hears of a move to the place.
  void WarpPointer(TPoint p) override {
    pointer_ = p;
    EM_ASM({ Module.qx.events.push({ kind: 0, x: $0, y: $1, shift: 0, t: performance.now() }); }, p.X, p.Y);
  }
  void SetTextField(const TRect& r) override { qx_text_field(r.Left, r.Top, r.Width(), r.Height()); }
  std::string ClipboardText() override {
    char* t = qx_clipboard();
    std::string s = t;
    std::free(t);
    return s;
  }

  CursorHandle CreateCursor(const CursorImage& image) override {
    if (image.width <= 0 || image.height <= 0) return nullptr;
    const int h = qx_create_cursor(image.argb.data(), image.width, image.height, image.hotX, image.hotY);
    return reinterpret_cast<CursorHandle>(static_cast<std::uintptr_t>(h));
  }
  void SetCursor(CursorHandle cursor, bool visible) override {
    qx_set_cursor(static_cast<int>(reinterpret_cast<std::uintptr_t>(cursor)), visible ? 1 : 0);
  }

  // A synchronous sound is a wait like a sleep: it ends on the clock and a
  // sleep that follows counts from its end.
  void PlayWave(const std::string& name, const std::uint8_t* wav, std::size_t size, bool async) override {
    WavInfo info;
    if (!ParseWav(wav, size, info) || (info.bits != 8 && info.bits != 16)) return;
    const double start = emscripten_get_now();
    qx_play_wave(name.c_str(), wav + info.dataOffset, static_cast<int>(info.frames), info.rate, info.bits,
                 info.channels);
    if (!async) WaitUntil(TimelineBase(start, false) + info.durationMs);
  }

 private:
  void WaitUntil(double deadline) {
    if (emscripten_get_now() < deadline) qx_wait(deadline, 0);
    last_wake_ = deadline;
  }

  // Where a wait beginning now counts from: for a sleep, an input taken
  // within kInputFollowMs that came after the last wait; else the end
  // of the wait before when it ended within kFollowMs; else now.
  double TimelineBase(double now, bool afterInput) const {
    if (afterInput && last_input_ > last_wake_ && now - last_input_ < kInputFollowMs) return last_input_;
    if (last_wake_ != 0 && now - last_wake_ < kFollowMs && now >= last_wake_) return last_wake_;
    return now;
  }
  std::uint32_t TicksAt(double ms) const { return static_cast<std::uint32_t>(static_cast<std::int64_t>(ms - origin_)); }
  std::uint32_t TicksOnTimeline(double now) const {
    const double base = TimelineBase(now, false);
    return TicksAt(base) + static_cast<std::uint32_t>(static_cast<std::int64_t>(now - base));
  }

  static constexpr double kFollowMs = 10;
  // A handler's work before its first sleep (the start click's sound,
  // state and the board's painting) takes a page's main thread longer and
  // less evenly than the desktop's: up to this long it still counts from
  // the input.
  static constexpr double kInputFollowMs = 30;
  const double origin_;
  double last_wake_ = 0;   // where the last wait that ran to its end ended
  double last_input_ = 0;  // when the last input that came after it was taken
  bool pending_ = false;
  std::uint32_t pending_target_ = 0;
  double pending_deadline_ = 0;
  TPoint pointer_{-1, -1};
};

}  // namespace

std::unique_ptr<Backend> CreateWebBackend() {
  SetFontEngine(&GlyphTableFontEngine());
  SetUpperCaseMapping(TableUpperChar);
  return std::make_unique<WebBackend>();
}

void ShowGameEnded() { qx_ended(); }
