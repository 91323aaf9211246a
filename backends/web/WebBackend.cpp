#include "backends/web/WebBackend.h"

#include <emscripten.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "backends/web/CaseTable.h"
#include "backends/web/GlyphTable.h"
#include "backends/web/PageNumbers.h"
#include "base/SysUtils.h"
#include "toolkit/Timeline.h"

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
// Takes the next event: its fields in the order of PageField, its time,
// and its text (malloc'ed), if any; 0 when there is none.
EM_JS(int, qx_take, (int* fields, double* time, char** text), {
  var e = Module.qx.take();
  if (!e) return 0;
  Module.qx.fields.forEach(function (name, i) { HEAP32[(fields >> 2) + i] = +e[name] || 0; });
  HEAPF64[time >> 3] = e.t;
  HEAPU32[text >> 2] = e.text ? Module.qx.newString(e.text) : 0;
  return 1;
});
EM_ASYNC_JS(void, qx_wait, (double deadline, int wakeOnInput), {
  await Module.qx.wait(deadline < 0 ? Infinity : deadline, wakeOnInput);
});
EM_ASYNC_JS(void, qx_message, (const char* title, const char* text, int confirmPad), {
  await Module.qx.message(UTF8ToString(title), UTF8ToString(text), confirmPad);
});
EM_JS(char*, qx_clipboard, (), { return Module.qx.newString(Module.qx.clipboard || ""); });
EM_JS(void, qx_text_field, (int x, int y, int w, int h), { Module.qx.textField(x, y, w, h); });
EM_JS(void, qx_play_wave, (const char* name, const std::uint8_t* pcm, int frames, int rate, int bits, int channels), {
  Module.qx.playWave(UTF8ToString(name), pcm, frames, rate, bits, channels);
});
EM_JS(double, qx_seed, (), { return Date.now() * 1000 + performance.now() * 1000; });
EM_JS(void, qx_ended, (), { Module.qx.ended(); });
EM_JS(void, qx_announce, (const char* text), { Module.qx.announce(UTF8ToString(text)); });
EM_JS(void, qx_controls, (const char* json), { Module.qx.controls(JSON.parse(UTF8ToString(json))); });
EM_JS(int, qx_reduced_motion, (), { return Module.qx.reducedMotion() ? 1 : 0; });
// clang-format on

namespace {

// A text as a JSON string.
void Quote(std::string& out, const std::string& text) {
  out += '"';
  for (const char ch : text) {
    const auto c = static_cast<unsigned char>(ch);
    if (c == '"' || c == '\\') {
      out += '\\';
      out += ch;
    } else if (c < 0x20) {
      char esc[8];
      std::snprintf(esc, sizeof esc, "\\u%04x", c);
      out += esc;
    } else {
      out += ch;
    }
  }
  out += '"';
}

// The controls as the page's script takes them: one object each.
std::string ControlsJson(const std::vector<AccessControl>& controls) {
  static const char* const roles[] = {"button", "field", "checkbox", "radio", "text", "entry", "row"};
  std::string out = "[";
  for (const AccessControl& c : controls) {
    if (out.size() > 1) out += ',';
    out += "{\"role\":\"";
    out += roles[c.role];
    out += "\",\"id\":";
    Quote(out, c.id);
    out += ",\"name\":";
    Quote(out, c.name);
    out += ",\"group\":";
    Quote(out, c.group);
    out += ",\"x\":" + std::to_string(c.bounds.Left) + ",\"y\":" + std::to_string(c.bounds.Top) +
           ",\"w\":" + std::to_string(c.bounds.Width()) + ",\"h\":" + std::to_string(c.bounds.Height());
    out += c.enabled ? ",\"enabled\":true" : ",\"enabled\":false";
    out += c.checked ? ",\"checked\":true" : ",\"checked\":false";
    out += ",\"cells\":[";
    for (std::size_t i = 0; i < c.cells.size(); ++i) {
      if (i) out += ',';
      Quote(out, c.cells[i]);
    }
    out += "]}";
  }
  out += ']';
  return out;
}

class WebBackend : public Backend {
 public:
  // The page's clock in milliseconds since the backend was made, on the
  // schedule of the waits (toolkit/Timeline.h; the timers of a page fire a
  // little late, never early).
  std::uint32_t Ticks() override { return timeline_.Ticks(Now()); }
  // Nothing is processed meanwhile; input waits in the page's queue.
  void Sleep(std::uint32_t ms) override { WaitUntil(timeline_.SleepDeadline(Now(), ms)); }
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
  void ShowMessage(const std::string& title, const std::string& text, int confirmPad) override {
    qx_message(title.c_str(), text.c_str(), confirmPad);
  }

  bool PollEvent(InputEvent& ev) override {
    int f[static_cast<int>(PageField::Count)];
    double t = 0;
    char* text = nullptr;
    if (!qx_take(f, &t, &text)) return false;
    const auto field = [&f](PageField p) { return f[static_cast<int>(p)]; };
    const std::int64_t now = Now();
    const std::int64_t at = Ns(t);
    ev = InputEvent{};
    ev.kind = static_cast<InputEvent::Kind>(field(PageField::kind));
    ev.x = field(PageField::x);
    ev.y = field(PageField::y);
    ev.button = static_cast<TMouseButton>(field(PageField::button));
    ev.key = field(PageField::key);
    ev.shift = static_cast<TShiftState>(field(PageField::shift));
    ev.repeat = field(PageField::repeat) != 0;
    ev.code = field(PageField::code);
    ev.composing = field(PageField::composing) != 0;
    ev.time = timeline_.Ticks(now) - static_cast<std::uint32_t>(now > at ? (now - at) / 1'000'000 : 0);
    ev.device = field(PageField::device);
    if (text) {
      ev.text = text;
      std::free(text);
    }
    if (ev.kind == InputEvent::MouseMove || ev.kind == InputEvent::MouseDown || ev.kind == InputEvent::MouseUp)
      pointer_ = {ev.x, ev.y};
    // Input that came while the last wait ran is no start of a step. The
    // input counts from when it came: the game may take it some time
    // later (WebKit resumes the game's code slowly at first).
    if (at > timeline_.LastWake()) timeline_.InputTaken(at < now ? at : now);
    return true;
  }
  bool TakeCloseRequest() override { return false; }  // a page is never asked to close
  // A web page has no login: its player is the one without a name.
  std::string LoginName() override { return ""; }

  // A limited wait ends at the schedule's deadline or with input.
  void WaitEvent(std::uint32_t ms) override {
    if (ms == 0 || qx_pending()) return;
    if (ms >= kUnlimitedWait) {
      qx_wait(-1, 1);
      return;
    }
    const std::int64_t deadline = timeline_.WaitDeadline(Now(), ms);
    qx_wait(Ms(deadline), 1);
    if (qx_pending()) {
      timeline_.WaitCutShort();
      return;
    }
    if (Now() >= deadline) timeline_.Woke(deadline);
  }
  TPoint PointerPosition() override { return pointer_; }
  // The page cannot move the pointer: the game hears of a move to the place.
  void WarpPointer(TPoint p) override {
    pointer_ = p;
    EM_ASM({ Module.qx.events.push({kind : $2, x : $0, y : $1, shift : 0, t : performance.now()}); }, p.X, p.Y,
           static_cast<int>(InputEvent::MouseMove));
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
    const std::int64_t start = Now();
    qx_play_wave(name.c_str(), wav + info.dataOffset, static_cast<int>(info.frames), info.rate, info.bits,
                 info.channels);
    if (!async) WaitUntil(timeline_.Start(start, false) + static_cast<std::int64_t>(info.durationMs) * 1'000'000);
  }

  // The page's live region says the phrase; its screen reader speaks it
  // as it speaks the page, so it is not cut off here.
  void Announce(const std::string& text) override { qx_announce(text.c_str()); }
  bool ShowsControls() override { return true; }
  void ShowControls(const std::vector<AccessControl>& controls) override {
    qx_controls(ControlsJson(controls).c_str());
  }
  bool ReducedMotion() override { return qx_reduced_motion() != 0; }

 private:
  // The page's clock (milliseconds, fractions of them too) in nanoseconds
  // of the schedule, and back.
  static std::int64_t Ns(double ms) { return std::llround(ms * 1e6); }
  static double Ms(std::int64_t ns) { return static_cast<double>(ns) / 1e6; }
  static std::int64_t Now() { return Ns(emscripten_get_now()); }

  void WaitUntil(std::int64_t deadline) {
    if (Now() < deadline) qx_wait(Ms(deadline), 0);
    timeline_.Woke(deadline);
  }

  // A handler's work before its first sleep (the start click's sound,
  // state and the board's painting) takes a page's main thread longer and
  // less evenly than the desktop's, WebKit's some 40 ms from the first key
  // of a page: up to this long after the input it still counts from the
  // input.
  static constexpr std::int64_t kInputFollowNs = 60'000'000;
  Timeline timeline_{Now(), kInputFollowNs};
  TPoint pointer_{-1, -1};
};

}  // namespace

std::unique_ptr<Backend> CreateWebBackend() {
  SetFontEngine(&GlyphTableFontEngine());
  SetUpperCaseMapping(TableUpperChar);
  return std::make_unique<WebBackend>();
}

void ShowGameEnded() { qx_ended(); }
