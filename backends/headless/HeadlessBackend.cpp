#include "backends/headless/HeadlessBackend.h"

#include <iterator>
#include <stdexcept>

#include "toolkit/Forms.h"

namespace {
// Thrown when a test waits for input it never scripted: the program would
// hang on the real desktop, so the test must hear of it. Not derived from
// std::exception, so no error report of the layer swallows it.
struct HeadlessStarved {
  const char* what() const { return "headless backend: waiting for input that never comes"; }
};
}  // namespace

HeadlessBackend::HeadlessBackend(std::uint32_t startTicks) : now_(startTicks), script_time_(startTicks) {}

void HeadlessBackend::Sleep(std::uint32_t ms) { WaitUnlessClosed(ms); }

void HeadlessBackend::WaitUnlessClosed(std::uint32_t ms) {
  // A close request scripted within the wait ends it at its time.
  for (const InputEvent& ev : queue_) {
    if (ev.kind != InputEvent::CloseRequest) continue;
    const std::int32_t until = static_cast<std::int32_t>(ev.time - now_);
    if (until <= 0) return;
    if (static_cast<std::uint32_t>(until) <= ms) {
      now_ = ev.time;
      return;
    }
    break;
  }
  now_ += ms;
}

bool HeadlessBackend::TakeCloseRequest() {
  for (auto it = queue_.begin(); it != queue_.end(); ++it) {
    if (static_cast<std::int32_t>(it->time - now_) > 0) return false;
    if (it->kind == InputEvent::CloseRequest) {
      queue_.erase(it);
      return true;
    }
  }
  return false;
}

void HeadlessBackend::CreateWindow(const std::string& caption, int w, int h) {
  caption_ = caption;
  window_w_ = w;
  window_h_ = h;
  TPoint screen = ScreenSize();
  window_pos_ = {(screen.X - w) / 2, (screen.Y - h) / 2};
  // The pointer rests outside the window until a test moves it.
  pointer_screen_ = delivered_pointer_ = {window_pos_.X - 10, window_pos_.Y - 10};
}

void HeadlessBackend::Present(const std::uint32_t* pixels, int w, int h) {
  frame_.assign(pixels, pixels + static_cast<std::size_t>(w) * static_cast<std::size_t>(h));
  frame_w_ = w;
  frame_h_ = h;
  ++frames_;
  if (on_present_) on_present_();
}

TColor HeadlessBackend::FramePixel(int x, int y) const {
  if (x < 0 || y < 0 || x >= frame_w_ || y >= frame_h_) return clInvalid;
  return frame_[static_cast<std::size_t>(y) * frame_w_ + x];
}

void HeadlessBackend::Minimize() {
  minimized_ = true;
  InputEvent ev;
  ev.kind = InputEvent::Minimized;
  ev.time = now_;
  queue_.push_front(ev);
}

void HeadlessBackend::ShowMessage(const std::string& title, const std::string& text, int confirmPad) {
  (void)title;
  messages_.push_back(text);
  // The player reads it and presses OK, or the controller's confirming
  // button before that.
  std::uint32_t closes = now_ + message_box_ms_;
  for (const InputEvent& e : queue_) {
    if (static_cast<std::int32_t>(e.time - closes) > 0) break;
    if (e.kind == InputEvent::PadDown && e.key == confirmPad && static_cast<std::int32_t>(e.time - now_) >= 0) {
      closes = e.time;
      break;
    }
  }
  now_ = closes;
  // Mouse, key and controller input that came up to now was made under the box.
  for (auto it = queue_.begin(); it != queue_.end();) {
    if (static_cast<std::int32_t>(it->time - now_) > 0) break;
    switch (it->kind) {
      case InputEvent::MouseMove:
      case InputEvent::MouseDown:
      case InputEvent::MouseUp:
        delivered_pointer_ = {it->x, it->y};  // the pointer did move
        [[fallthrough]];
      case InputEvent::Key:
      case InputEvent::Text:
      case InputEvent::PadDown:
      case InputEvent::PadUp:
      case InputEvent::PadAxis: it = queue_.erase(it); break;
      default: ++it;
    }
  }
}

bool HeadlessBackend::PollEvent(InputEvent& ev) {
  if (queue_.empty() || static_cast<std::int32_t>(queue_.front().time - now_) > 0) return false;
  ev = queue_.front();
  queue_.pop_front();
  switch (ev.kind) {
    case InputEvent::MouseMove:
    case InputEvent::MouseDown:
    case InputEvent::MouseUp:
      delivered_pointer_ = {ev.x, ev.y};
      ev.x -= window_pos_.X;
      ev.y -= window_pos_.Y;
      break;
    case InputEvent::Restored: minimized_ = false; break;
    default: break;
  }
  return true;
}

void HeadlessBackend::WaitEvent(std::uint32_t ms) {
  // A wait of half the counter's range or more is a wait without limit:
  // adding it to the clock would wrap the counter to a time before now.
  const bool unlimited = ms >= kUnlimitedWait;
  if (queue_.empty()) {
    if (unlimited) throw HeadlessStarved{};
    now_ += ms;
    return;
  }
  std::int32_t until = static_cast<std::int32_t>(queue_.front().time - now_);
  if (until <= 0) return;
  if (!unlimited && static_cast<std::uint32_t>(until) > ms) now_ += ms;
  else now_ = queue_.front().time;
}

TPoint HeadlessBackend::PointerPosition() {
  return {delivered_pointer_.X - window_pos_.X, delivered_pointer_.Y - window_pos_.Y};
}

void HeadlessBackend::WarpPointer(TPoint p) {
  InputEvent ev;
  ev.kind = InputEvent::MouseMove;
  ev.x = p.X + window_pos_.X;
  ev.y = p.Y + window_pos_.Y;
  ev.time = now_;
  delivered_pointer_ = {ev.x, ev.y};
  // The move caused by the warp comes after what is already queued up to now.
  auto it = queue_.begin();
  while (it != queue_.end() && static_cast<std::int32_t>(it->time - now_) <= 0) ++it;
  queue_.insert(it, ev);
}

CursorHandle HeadlessBackend::CreateCursor(const CursorImage& image) {
  cursors_.push_back(image);
  return &cursors_.back();
}

const CursorImage* HeadlessBackend::CursorImageOf(CursorHandle h) const {
  for (const CursorImage& c : cursors_) {
    if (&c == h) return &c;
  }
  return nullptr;
}

void HeadlessBackend::SetCursor(CursorHandle cursor, bool visible) {
  cursor_ = cursor;
  cursor_visible_ = visible;
}

void HeadlessBackend::PlayWave(const std::string& name, const std::uint8_t* wav, std::size_t size, bool async) {
  WavInfo info;
  std::uint32_t duration = ParseWav(wav, size, info) ? info.durationMs : 0;
  sounds_.push_back({name, async, now_, duration});
  // A synchronous play returns when the sound has ended, or when the
  // window is asked to close meanwhile.
  if (!async) WaitUnlessClosed(duration);
}

// ------------------------------------------------------------------ script

void HeadlessBackend::RunScript() {
  if (Application) Application->ProcessMessages();
  while (!queue_.empty()) {
    WaitEvent(UINT32_MAX);
    if (Application) Application->ProcessMessages();
    else queue_.pop_front();
  }
}

void HeadlessBackend::Push(InputEvent ev) {
  if (static_cast<std::int32_t>(script_time_ - now_) < 0) script_time_ = now_;
  ev.time = script_time_;
  // Keep the queue in time order.
  auto it = queue_.end();
  while (it != queue_.begin() && static_cast<std::int32_t>(std::prev(it)->time - ev.time) > 0) --it;
  queue_.insert(it, ev);
}

HeadlessBackend& HeadlessBackend::At(std::uint32_t ticks) {
  script_time_ = ticks;
  return *this;
}

HeadlessBackend& HeadlessBackend::Wait(std::uint32_t ms) {
  if (static_cast<std::int32_t>(script_time_ - now_) < 0) script_time_ = now_;
  script_time_ += ms;
  return *this;
}

HeadlessBackend& HeadlessBackend::Move(int x, int y) {
  pointer_screen_ = {x + window_pos_.X, y + window_pos_.Y};
  InputEvent ev;
  ev.kind = InputEvent::MouseMove;
  ev.x = pointer_screen_.X;
  ev.y = pointer_screen_.Y;
  Push(ev);
  return *this;
}

HeadlessBackend& HeadlessBackend::Button(InputEvent::Kind kind, TMouseButton b) {
  InputEvent ev;
  ev.kind = kind;
  ev.x = pointer_screen_.X;
  ev.y = pointer_screen_.Y;
  ev.button = b;
  Push(ev);
  return *this;
}

HeadlessBackend& HeadlessBackend::Press(TMouseButton b) { return Button(InputEvent::MouseDown, b); }

HeadlessBackend& HeadlessBackend::Release(TMouseButton b) { return Button(InputEvent::MouseUp, b); }

HeadlessBackend& HeadlessBackend::Click(int x, int y, TMouseButton b) { return Move(x, y).Press(b).Release(b); }

HeadlessBackend& HeadlessBackend::Key(int vk, TShiftState shift, bool repeat) {
  InputEvent ev;
  ev.kind = InputEvent::Key;
  ev.key = vk;
  ev.shift = shift;
  ev.repeat = repeat;
  ev.code = vk;
  Push(ev);
  return *this;
}

HeadlessBackend& HeadlessBackend::Pad(int button, bool down, int device) {
  InputEvent ev;
  ev.kind = down ? InputEvent::PadDown : InputEvent::PadUp;
  ev.key = button;
  ev.device = device;
  Push(ev);
  return *this;
}

HeadlessBackend& HeadlessBackend::PadPress(int button, int device) {
  Pad(button, true, device);
  return Wait(40).Pad(button, false, device);
}

HeadlessBackend& HeadlessBackend::Stick(int axis, int place, int device) {
  InputEvent ev;
  ev.kind = InputEvent::PadAxis;
  ev.key = axis;
  ev.x = place;
  ev.device = device;
  Push(ev);
  return *this;
}

HeadlessBackend& HeadlessBackend::Type(const std::string& utf8, int code, bool repeat) {
  InputEvent ev;
  ev.kind = InputEvent::Text;
  ev.text = utf8;
  ev.code = code;
  ev.repeat = repeat;
  Push(ev);
  return *this;
}

HeadlessBackend& HeadlessBackend::Compose(const std::string& utf8) {
  InputEvent ev;
  ev.kind = InputEvent::Text;
  ev.text = utf8;
  ev.composing = true;
  Push(ev);
  return *this;
}

HeadlessBackend& HeadlessBackend::Close() {
  InputEvent ev;
  ev.kind = InputEvent::CloseRequest;
  Push(ev);
  return *this;
}

HeadlessBackend& HeadlessBackend::Restore() {
  InputEvent ev;
  ev.kind = InputEvent::Restored;
  Push(ev);
  return *this;
}

HeadlessBackend& HeadlessBackend::Activate(const std::string& id) {
  InputEvent ev;
  ev.kind = InputEvent::Activate;
  ev.text = id;
  Push(ev);
  return *this;
}

HeadlessBackend& HeadlessBackend::Expose() {
  InputEvent ev;
  ev.kind = InputEvent::Exposed;
  Push(ev);
  return *this;
}
