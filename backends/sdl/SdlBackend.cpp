#include "backends/sdl/SdlBackend.h"

#include <SDL.h>
#include <SDL_syswm.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/keysym.h>
#include <wayland-client.h>

#include <malloc.h>
#include <poll.h>
#include <sys/inotify.h>
#include <sys/timerfd.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <functional>
#include <map>
#include <thread>

#include "backends/sdl/MonotonicClock.h"
#include "backends/sdl/SdlAudio.h"
#include "backends/sdl/Speech.h"
#include "backends/sdl/TtfFonts.h"
#include "backends/sdl/XSettings.h"
#include "toolkit/Timeline.h"

namespace {

// Waits until SDL's video, started on a thread of its own, is up; ends the
// program when no display could be opened.
void AwaitDisplay();

// Floor division, so that points left of or above the window (negative
// while the mouse is captured) map to negative window pixels.
int FloorDiv(int v, int d) { return v >= 0 ? v / d : -((-v + d - 1) / d); }

// The window can be shown `scale` times as large: every window pixel as a
// scale x scale block. The layers above see only window pixels; this
// backend maps the pointer back, and screen positions (the window's place)
// are given in the same units, the rest of the window's place kept, so
// that dragging moves the window exactly with the pointer.
class SdlBackend : public Backend {
 public:
  // SDL's sound starts once the first frame is shown and nothing else is
  // to be done, or with the first sound: it is not on the way to the first
  // frame. Its device opens with a sound and closes while the game rests.
  SdlBackend(int scale, bool speak, bool calm) : scale_(scale), calm_(calm), speech_(StartSpeech(speak)) {}

  // The backend goes when the program ends: the window and the display
  // close, the sound device is left to the system (closing it would add
  // SDL's drain wait to the exit, after the close sound was heard).
  ~SdlBackend() override {
    AwaitDisplay();
    audio_.LeaveToSystem();
    if (timer_fd_ >= 0) close(timer_fd_);
    if (hotplug_fd_ >= 0) close(hotplug_fd_);
    for (auto& [id, pad] : pads_) SDL_GameControllerClose(pad);
    for (Cursor& c : cursors_)
      if (c.made) SDL_FreeCursor(c.made);
    DestroyWindow();
    SDL_QuitSubSystem(SDL_INIT_GAMECONTROLLER | SDL_INIT_VIDEO | SDL_INIT_EVENTS);
  }

  // Milliseconds on the monotonic clock since the backend was made, on
  // the schedule of the waits (toolkit/Timeline.h).
  std::uint32_t Ticks() override { return timeline_.Ticks(MonotonicNs()); }
  // Sleeps until the schedule's deadline, or until the desktop asks the
  // window to close, whichever comes first; every other input stays
  // queued. The thread waits on the display's connection, so it wakes only
  // for input.
  void Sleep(std::uint32_t ms) override {
    AwaitDisplay();
    WaitUntil(timeline_.SleepDeadline(MonotonicNs(), ms));
  }
  std::uint64_t Seed() override {
    return SDL_GetPerformanceCounter() ^
           static_cast<std::uint64_t>(std::chrono::system_clock::now().time_since_epoch().count());
  }

  void CreateWindow(const std::string& caption, int w, int h) override {
    // Created hidden and shown once the first frame is ready. Frames go
    // straight into the window's own framebuffer: on X11 an image shared
    // with the server, with no renderer and no texture in between.
    AwaitDisplay();
    const char* driver = SDL_GetCurrentVideoDriver();
    wayland_ = driver && std::strcmp(driver, "wayland") == 0;
    Uint32 flags = SDL_WINDOW_BORDERLESS | SDL_WINDOW_HIDDEN;
    if (wayland_) {
      // Wayland's driver has no framebuffer of its own: SDL keeps the
      // window's pixels in a streaming texture of an accelerated renderer
      // and shows it whole at each update. SDL reads the choice at the
      // first framebuffer, so it is made before; the window is made for
      // OpenGL at once, which that renderer would otherwise make it anew for.
      // Whatever the environment says: without it nothing is drawn, and a
      // present that waited for the screen's refresh (up to a second for a
      // window the compositor does not show) would stretch every step.
      SDL_SetHintWithPriority(SDL_HINT_FRAMEBUFFER_ACCELERATION, "1", SDL_HINT_OVERRIDE);
      SDL_SetHintWithPriority(SDL_HINT_RENDER_VSYNC, "0", SDL_HINT_OVERRIDE);
      flags |= SDL_WINDOW_OPENGL;
    }
    // A Wayland window is placed by the compositor, never by itself.
    const SDL_Point at = FitOnScreen(w, h);
    window_ =
        SDL_CreateWindow(caption.c_str(), wayland_ ? static_cast<int>(SDL_WINDOWPOS_UNDEFINED) : at.x,
                         wayland_ ? static_cast<int>(SDL_WINDOWPOS_UNDEFINED) : at.y, w * scale_, h * scale_, flags);
    if (!window_) FailStart("cannot create the window");
    if (!SDL_GetWindowSurface(window_)) FailStart("cannot draw in the window");
    win_w_ = w;
    win_h_ = h;
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (SDL_GetWindowWMInfo(window_, &info)) {
      if (info.subsystem == SDL_SYSWM_X11) display_fd_ = ConnectionNumber(info.info.x11.display);
      if (info.subsystem == SDL_SYSWM_WAYLAND) display_fd_ = wl_display_get_fd(info.info.wl.display);
    }
    // The compositor moves the window: it asks where a press drags it.
    if (wayland_) SDL_SetWindowHitTest(window_, HitTest, this);
    SDL_StartTextInput();
    SetCursor(cursor_, cursor_visible_);
  }

  void SetCaption(const std::string& caption) override {
    AwaitDisplay();
    if (window_) SDL_SetWindowTitle(window_, caption.c_str());
  }

  void SetIcon(const std::vector<CursorImage>& images) override {
    if (!window_ || images.empty()) return;
    const CursorImage* best = &images[0];
    for (const CursorImage& i : images) {
      if (i.width > best->width) best = &i;
    }
    SDL_Surface* s = SDL_CreateRGBSurfaceWithFormatFrom(const_cast<std::uint32_t*>(best->argb.data()), best->width,
                                                        best->height, 32, best->width * 4, SDL_PIXELFORMAT_ARGB8888);
    if (s) {
      SDL_SetWindowIcon(window_, s);
      SDL_FreeSurface(s);
    }
  }

  void ShowWindow() override {
    if (!window_) return;
    SDL_ShowWindow(window_);
    if (!wayland_) {
      SDL_RaiseWindow(window_);
      return;
    }
    // The compositor is told the window's one size, so that a tiling one
    // floats it rather than giving it a tile; it is raised once the
    // compositor shows it (a request for a window not mapped yet is not made).
    SDL_SetWindowMinimumSize(window_, win_w_ * scale_, win_h_ * scale_);
    SDL_SetWindowMaximumSize(window_, win_w_ * scale_, win_h_ * scale_);
    raise_when_shown_ = true;
  }

  void DestroyWindow() override {
    if (window_) SDL_DestroyWindow(window_);
    window_ = nullptr;
    display_fd_ = -1;
    raise_when_shown_ = false;
  }

  void SetDragArea(std::function<bool(TPoint)> area) override { drag_area_ = std::move(area); }

  void Present(const std::uint32_t* pixels, int w, int h) override { PresentRect(pixels, w, h, TRect{0, 0, w, h}); }

  // Converts and shows only the changed rectangle: the X server gets that
  // part of the window, not all of it.
  void PresentRect(const std::uint32_t* pixels, int w, int h, const TRect& changed) override {
    if (!window_) return;
    TRect r = changed;
    if (w != win_w_ || h != win_h_) {
      SDL_SetWindowSize(window_, w * scale_, h * scale_);
      win_w_ = w;
      win_h_ = h;
      r = TRect{0, 0, w, h};
    }
    SDL_Surface* surface = SDL_GetWindowSurface(window_);
    if (!surface) return;
    r.Left = std::max(r.Left, 0);
    r.Top = std::max(r.Top, 0);
    r.Right = std::min({r.Right, w, surface->w / scale_});
    r.Bottom = std::min({r.Bottom, h, surface->h / scale_});
    if (r.IsEmpty()) return;
    const SDL_Rect rect{r.Left, r.Top, r.Right - r.Left, r.Bottom - r.Top};
    const SDL_Rect shown{rect.x * scale_, rect.y * scale_, rect.w * scale_, rect.h * scale_};
    if (SDL_MUSTLOCK(surface) && SDL_LockSurface(surface) != 0) return;
    const SDL_PixelFormat* f = surface->format;
    if (f->BytesPerPixel == 4) {
      // Every pixel 0x00BBGGRR in the framebuffer's own layout, as a
      // scale x scale block.
      const int n = scale_;
      for (int y = 0; y < rect.h; ++y) {
        const std::uint32_t* src = pixels + static_cast<std::size_t>(rect.y + y) * w + rect.x;
        auto* row = reinterpret_cast<std::uint32_t*>(static_cast<std::uint8_t*>(surface->pixels) +
                                                     static_cast<std::size_t>(shown.y + y * n) * surface->pitch) +
                    shown.x;
        if (n == 1) {
          for (int x = 0; x < rect.w; ++x) row[x] = Native(*f, src[x]);
        } else {
          for (int x = 0; x < rect.w; ++x) {
            const std::uint32_t c = Native(*f, src[x]);
            for (int k = 0; k < n; ++k) row[x * n + k] = c;
          }
          for (int k = 1; k < n; ++k)
            std::memcpy(reinterpret_cast<std::uint8_t*>(row) + static_cast<std::size_t>(k) * surface->pitch, row,
                        static_cast<std::size_t>(shown.w) * 4);
        }
      }
      if (SDL_MUSTLOCK(surface)) SDL_UnlockSurface(surface);
    } else {
      // Any other depth: SDL's own blitter converts (and enlarges).
      if (SDL_MUSTLOCK(surface)) SDL_UnlockSurface(surface);
      SDL_Surface* frame = SDL_CreateRGBSurfaceWithFormatFrom(const_cast<std::uint32_t*>(pixels), w, h, 32, w * 4,
                                                              SDL_PIXELFORMAT_XBGR8888);
      if (!frame) return;
      SDL_Rect to = shown;
      SDL_BlitScaled(frame, &rect, surface, &to);
      SDL_FreeSurface(frame);
    }
    SDL_UpdateWindowSurfaceRects(window_, &shown, 1);
  }

  TPoint WindowPosition() override {
    TPoint p;
    if (window_) SDL_GetWindowPosition(window_, &p.X, &p.Y);
    rest_ = {p.X - FloorDiv(p.X, scale_) * scale_, p.Y - FloorDiv(p.Y, scale_) * scale_};
    return {FloorDiv(p.X, scale_), FloorDiv(p.Y, scale_)};
  }

  // A Wayland window has no place of its own to set.
  void SetWindowPosition(TPoint p) override {
    if (window_ && !wayland_) SDL_SetWindowPosition(window_, p.X * scale_ + rest_.X, p.Y * scale_ + rest_.Y);
  }

  // The request is sent and nothing waits for an answer. A Wayland
  // compositor never says that it minimised a window: the focus it takes
  // from the window within a second counts as the minimise, and the next
  // focus the window gets as the restore.
  void Minimize() override {
    if (!window_) return;
    SDL_MinimizeWindow(window_);
    if (wayland_) minimise_asked_ = SDL_GetTicks();
  }

  void ShowMessage(const std::string& title, const std::string& text, int confirmPad) override {
    AwaitDisplay();
    // The window takes no input while the box is open, the compositor's
    // moves included.
    in_message_ = true;
    // Under Wayland SDL shows the box through zenity; where none can be
    // shown the text is not lost.
    int shown;
    {
      // The box blocks this thread; another one watches the controllers.
      BoxConfirmer confirmer(*this, confirmPad);
      shown = SDL_ShowSimpleMessageBox(SDL_MESSAGEBOX_ERROR, title.c_str(), text.c_str(), window_);
    }
    if (shown != 0) std::fprintf(stderr, "quorlx: %s\n", text.c_str());
    in_message_ = false;
    // The box ran on a display connection of its own; what the window got
    // meanwhile waits in ours, and the controllers' presses with it.
    SDL_PumpEvents();
    DropLongCompositions();
    SDL_FlushEvents(SDL_KEYDOWN, SDL_MOUSEWHEEL);
    SDL_FlushEvents(SDL_JOYAXISMOTION, SDL_JOYBUTTONUP);
    SDL_FlushEvents(SDL_CONTROLLERAXISMOTION, SDL_CONTROLLERBUTTONUP);
  }

  bool PollEvent(InputEvent& out) override {
    AwaitDisplay();
    SDL_Event e;
    while (SDL_PollEvent(&e)) {
      if (e.type == SDL_KEYDOWN && composition_shown_ && PutTextBeforeKey(e)) continue;
      if (Translate(e, out)) {
        // Input that came while the last wait ran is no start of a step.
        if (static_cast<std::int32_t>(e.common.timestamp - wake_sdl_ticks_) > 0) timeline_.InputTaken(MonotonicNs());
        return true;
      }
    }
    return false;
  }

  bool TakeCloseRequest() override {
    // Without a close request nothing is touched, so window events keep
    // their place among the input.
    AwaitDisplay();
    if (!CloseRequested()) return false;
    bool found = SDL_HasEvent(SDL_QUIT) == SDL_TRUE;
    SDL_FlushEvent(SDL_QUIT);
    // The window's own close events go; its other window events are put
    // back in their order.
    SDL_Event ev[32];
    const int n = SDL_PeepEvents(ev, 32, SDL_GETEVENT, SDL_WINDOWEVENT, SDL_WINDOWEVENT);
    for (int i = 0; i < n; ++i) {
      if (ev[i].window.event == SDL_WINDOWEVENT_CLOSE) found = true;
      else SDL_PushEvent(&ev[i]);
    }
    return found;
  }

  // A limited wait ends at the schedule's deadline or with input.
  void WaitEvent(std::uint32_t ms) override {
    if (ms == 0) return;
    AwaitDisplay();
    audio_.Start();
    if (!trimmed_) {
      // The start is over: what its decoding and building left free in the
      // heap goes back to the system.
      malloc_trim(0);
      trimmed_ = true;
    }
    if (ms >= kUnlimitedWait) {
      // Under Wayland SDL's own wait (which reads the controllers every
      // millisecond while one is plugged in).
      if (display_fd_ < 0 || wayland_) {
        SDL_WaitEvent(nullptr);
        return;
      }
      for (;;) {
        SDL_PumpEvents();
        if (SDL_HasEvents(SDL_FIRSTEVENT, SDL_LASTEVENT)) return;
        WaitForInputUntil(kNoDeadline);
      }
    }
    if (display_fd_ < 0) {
      SDL_WaitEventTimeout(nullptr, static_cast<int>(ms));
      return;
    }
    const std::int64_t deadline = timeline_.WaitDeadline(MonotonicNs(), ms);
    for (;;) {
      SDL_PumpEvents();
      if (SDL_HasEvents(SDL_FIRSTEVENT, SDL_LASTEVENT)) {
        timeline_.WaitCutShort();
        return;
      }
      if (MonotonicNs() >= deadline) {
        Woke(deadline);
        return;
      }
      WaitForInputUntil(deadline);
    }
  }

  TPoint PointerPosition() override { return pointer_; }

  // A Wayland window is moved by the compositor; nothing follows the pointer.
  std::uint32_t DragPollMs() override { return wayland_ ? 0 : 5; }

  // The pointer's place is asked of the X server itself: SDL's global
  // mouse state may be a cached place from before the last motions. The
  // grab point lies within its block of screen pixels where the press was.
  void PlaceWindowUnderPointer(TPoint grab) override {
    if (!window_ || wayland_) return;
    TPoint p;
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    bool asked = false;
    if (SDL_GetWindowWMInfo(window_, &info) && info.subsystem == SDL_SYSWM_X11) {
      Window root, child;
      int wx = 0, wy = 0;
      unsigned int mask = 0;
      asked = XQueryPointer(info.info.x11.display, info.info.x11.window, &root, &child, &p.X, &p.Y, &wx, &wy, &mask);
    }
    if (!asked) SDL_GetGlobalMouseState(&p.X, &p.Y);
    const TPoint to{p.X - grab.X * scale_ - press_rest_.X, p.Y - grab.Y * scale_ - press_rest_.Y};
    TPoint at;
    SDL_GetWindowPosition(window_, &at.X, &at.Y);
    if (to == placed_ && to == at) return;  // there already
    placed_ = to;
    SDL_SetWindowPosition(window_, to.X, to.Y);
  }

  // A Wayland client cannot move the pointer: there the move is only heard.
  void WarpPointer(TPoint p) override {
    pointer_ = p;
    if (!window_) return;
    const int x = p.X * scale_ + scale_ / 2, y = p.Y * scale_ + scale_ / 2;
    if (!wayland_) {
      SDL_WarpMouseInWindow(window_, x, y);
      return;
    }
    SDL_Event e{};
    e.type = SDL_MOUSEMOTION;
    e.motion.timestamp = SDL_GetTicks();
    e.motion.windowID = SDL_GetWindowID(window_);
    e.motion.x = x;
    e.motion.y = y;
    SDL_PushEvent(&e);
  }

  std::string ClipboardText() override {
    AwaitDisplay();
    char* t = SDL_GetClipboardText();
    std::string s = t ? t : "";
    SDL_free(t);
    return s;
  }

  // The input method shows what it offers (its candidates) below the
  // field the text goes to; with no field the last place stays.
  void SetTextField(const TRect& field) override {
    if (!window_ || field.IsEmpty()) return;
    SDL_Rect r{field.Left * scale_, field.Top * scale_, (field.Right - field.Left) * scale_,
               (field.Bottom - field.Top) * scale_};
    SDL_SetTextInputRect(&r);
  }

  // The cursor is made on the display when it is first shown: the window
  // registers its cursors while SDL's video may still be starting.
  CursorHandle CreateCursor(const CursorImage& image) override {
    if (image.width <= 0 || image.height <= 0 ||
        image.argb.size() < static_cast<std::size_t>(image.width) * image.height)
      return nullptr;
    cursors_.push_back(Cursor{image, nullptr, false});
    return &cursors_.back();
  }

  void SetCursor(CursorHandle cursor, bool visible) override {
    // Before the window exists the choice is kept for it.
    cursor_ = cursor;
    cursor_visible_ = visible;
    if (!window_) return;
    SDL_Cursor* c = cursor ? Made(*static_cast<Cursor*>(cursor)) : nullptr;
    if (!c) c = SDL_GetDefaultCursor();  // also for a cursor the display refused
    if (c && c != SDL_GetCursor()) SDL_SetCursor(c);
    SDL_ShowCursor(visible ? SDL_ENABLE : SDL_DISABLE);
  }

  void PlayWave(const std::string& name, const std::uint8_t* wav, std::size_t size, bool async) override {
    AwaitDisplay();
    audio_.Start();
    // A synchronous sound is a wait like a sleep: it ends on the clock, a
    // sleep that follows counts from its end, and a close request cuts it
    // short, so the window goes at once even in the middle of the loss's
    // error sound.
    audio_.Play(name, wav, size, async, [this](std::int64_t end_ns) { return WaitUntil(end_ns); });
  }

  // Said when speech was asked for or a screen reader is on; otherwise
  // nothing is loaded and nothing connects.
  void Announce(const std::string& text) override {
    if (speech_) speech_->Say(text);
  }
  void Hush() override {
    if (speech_) speech_->Hush();
  }
  // --ruhig, or a desktop that turned its animations off, asked when the
  // game is about to move (a setting changed meanwhile counts).
  bool ReducedMotion() override {
    if (calm_) return true;
    if (!window_) return false;
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    return SDL_GetWindowWMInfo(window_, &info) && info.subsystem == SDL_SYSWM_X11 &&
           DesktopAnimationsOff(info.info.x11.display);
  }

 private:
  // Where a left press lets the compositor move the window: where the
  // layer above says a press starts a drag; elsewhere the press is the
  // window's own.
  static SDL_HitTestResult HitTest(SDL_Window*, const SDL_Point* p, void* self) {
    auto* b = static_cast<SdlBackend*>(self);
    if (b->in_message_) return SDL_HITTEST_NORMAL;
    const TPoint at{FloorDiv(p->x, b->scale_), FloorDiv(p->y, b->scale_)};
    return b->drag_area_ && b->drag_area_(at) ? SDL_HITTEST_DRAGGABLE : SDL_HITTEST_NORMAL;
  }

  static bool IsText(Uint32 type) {
    return type == SDL_TEXTINPUT || type == SDL_TEXTEDITING || type == SDL_TEXTEDITING_EXT;
  }

  // SDL queues an input method's answer to a key (a commit, a new state of
  // the composition) behind all the display's events read with that key.
  // A key the method passes on after it committed would come before the
  // commit it caused, which the layer above would then take as new text
  // after the key (typed once more, or, once Enter has closed the field,
  // offered to the buttons as an accelerator). So while a composition
  // shows, the text that follows a key's press (behind the key's own text
  // and releases) is put before it, once; true when the key was so put
  // back into the queue.
  bool PutTextBeforeKey(const SDL_Event& key) {
    if (key.key.timestamp == requeued_.timestamp && key.key.keysym.scancode == requeued_.keysym.scancode) return false;
    constexpr int kMax = 64;
    SDL_Event ev[kMax];
    const int n = SDL_PeepEvents(ev, kMax, SDL_PEEKEVENT, SDL_FIRSTEVENT, SDL_LASTEVENT);
    if (n <= 0 || n == kMax) return false;  // nothing behind it, or more than is looked at
    const SDL_Keycode sym = key.key.keysym.sym;
    const bool types =
        !(sym & SDLK_SCANCODE_MASK) && sym >= ' ' && sym != SDLK_DELETE && !(key.key.keysym.mod & KMOD_CTRL);
    int own = 0;
    if (types && ev[0].type == SDL_TEXTINPUT) ++own;
    while (own < n && ev[own].type == SDL_KEYUP) ++own;
    int answer = own;
    while (answer < n && IsText(ev[answer].type)) ++answer;
    if (answer == own) return false;
    if (SDL_PeepEvents(ev, n, SDL_GETEVENT, SDL_FIRSTEVENT, SDL_LASTEVENT) != n) return false;
    requeued_ = key.key;
    SDL_PeepEvents(ev + own, answer - own, SDL_ADDEVENT, 0, 0);
    SDL_Event again = key;
    SDL_PeepEvents(&again, 1, SDL_ADDEVENT, 0, 0);
    SDL_PeepEvents(ev, own, SDL_ADDEVENT, 0, 0);
    SDL_PeepEvents(ev + answer, n - answer, SDL_ADDEVENT, 0, 0);
    return true;
  }

  // Whether the next event in SDL's queue is final text.
  static bool CommitFollows() {
    SDL_Event next;
    return SDL_PeepEvents(&next, 1, SDL_PEEKEVENT, SDL_FIRSTEVENT, SDL_LASTEVENT) == 1 && next.type == SDL_TEXTINPUT;
  }

  // Takes the long compositions out of SDL's queue, freeing their text,
  // which a flush of the queue would leave behind.
  static void DropLongCompositions() {
    SDL_Event ev[16];
    int n;
    while ((n = SDL_PeepEvents(ev, 16, SDL_GETEVENT, SDL_TEXTEDITING_EXT, SDL_TEXTEDITING_EXT)) > 0)
      for (int i = 0; i < n; ++i) SDL_free(ev[i].editExt.text);
  }

  // A pixel 0x00BBGGRR in the layout of a 32-bit framebuffer.
  static std::uint32_t Native(const SDL_PixelFormat& f, std::uint32_t c) {
    return (c & 0xFF) << f.Rshift | ((c >> 8) & 0xFF) << f.Gshift | ((c >> 16) & 0xFF) << f.Bshift | f.Amask;
  }

  // The window's place, centred on the first screen; its scale is lowered
  // to the largest whose window fits the screen's usable area (the screen
  // less the desktop's panels), at least 1, and a window that fits lies
  // wholly inside that area.
  SDL_Point FitOnScreen(int w, int h) {
    SDL_Rect screen, usable;
    if (SDL_GetDisplayBounds(0, &screen) != 0 || SDL_GetDisplayUsableBounds(0, &usable) != 0 ||
        SDL_IntersectRect(&screen, &usable, &usable) != SDL_TRUE)
      return {static_cast<int>(SDL_WINDOWPOS_CENTERED), static_cast<int>(SDL_WINDOWPOS_CENTERED)};
    int fit = scale_;
    while (fit > 1 && (w * fit > usable.w || h * fit > usable.h)) --fit;
    if (fit != scale_) {
      std::fprintf(stderr,
                   "quorlx: --scale %d makes a window of %d x %d, larger than the screen's usable %d x %d;"
                   " shown at --scale %d\n",
                   scale_, w * scale_, h * scale_, usable.w, usable.h, fit);
      scale_ = fit;
    }
    // Centred on the screen as always, then moved inside the usable area;
    // one larger than it keeps its top-left corner, title and buttons, in.
    auto place = [](int centred, int size, int from, int room) {
      return std::max(from, std::min(centred, from + room - size));
    };
    return {place(screen.x + (screen.w - w * scale_) / 2, w * scale_, usable.x, usable.w),
            place(screen.y + (screen.h - h * scale_) / 2, h * scale_, usable.y, usable.h)};
  }

  struct Cursor {
    CursorImage image;
    SDL_Cursor* made;
    bool tried;  // made once: a refusal is not asked again
  };

  SDL_Cursor* Made(Cursor& c) {
    if (c.tried) return c.made;
    c.tried = true;
    // The cursor grows with the window, pixel by pixel as well.
    const CursorImage& image = c.image;
    const int n = scale_, w = image.width * n, h = image.height * n;
    std::vector<std::uint32_t> argb(static_cast<std::size_t>(w) * h);
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x)
        argb[static_cast<std::size_t>(y) * w + x] = image.argb[static_cast<std::size_t>(y / n) * image.width + x / n];
    SDL_Surface* s = SDL_CreateRGBSurfaceWithFormatFrom(argb.data(), w, h, 32, w * 4, SDL_PIXELFORMAT_ARGB8888);
    if (!s) return nullptr;
    c.made = SDL_CreateColorCursor(s, image.hotX * n + n / 2, image.hotY * n + n / 2);
    SDL_FreeSurface(s);
    c.image = CursorImage{};  // its pixels are the display's now
    return c.made;
  }

  // Whether the desktop has asked the window to close; the request stays
  // queued.
  static bool CloseRequested() {
    SDL_PumpEvents();
    if (SDL_HasEvent(SDL_QUIT)) return true;
    SDL_Event ev[32];
    const int n = SDL_PeepEvents(ev, 32, SDL_PEEKEVENT, SDL_WINDOWEVENT, SDL_WINDOWEVENT);
    for (int i = 0; i < n; ++i) {
      if (ev[i].window.event == SDL_WINDOWEVENT_CLOSE) return true;
    }
    return false;
  }

  static TMouseButton Button(Uint8 b) {
    if (b == SDL_BUTTON_RIGHT) return mbRight;
    if (b == SDL_BUTTON_MIDDLE) return mbMiddle;
    return mbLeft;
  }

  static TShiftState Mods() {
    SDL_Keymod m = SDL_GetModState();
    TShiftState s = 0;
    if (m & KMOD_SHIFT) s |= ssShift;
    if (m & KMOD_CTRL) s |= ssCtrl;
    if (m & KMOD_ALT) s |= ssAlt;
    return s;
  }

  // The digit keys by their place, so that the row above the letters
  // gives its digits on every keyboard layout; -1 for any other key.
  static int Digit(SDL_Scancode sc) {
    if (sc >= SDL_SCANCODE_1 && sc <= SDL_SCANCODE_9) return VK_0 + 1 + (sc - SDL_SCANCODE_1);
    if (sc == SDL_SCANCODE_0) return VK_0;
    if (sc >= SDL_SCANCODE_KP_1 && sc <= SDL_SCANCODE_KP_9) return VK_NUMPAD0 + 1 + (sc - SDL_SCANCODE_KP_1);
    if (sc == SDL_SCANCODE_KP_0) return VK_NUMPAD0;
    return -1;
  }

  // SDL's buttons of its standard controller are named by their place, as
  // the game's are; -1 for the buttons the game does not use.
  static int PadButton(Uint8 b) {
    switch (b) {
      case SDL_CONTROLLER_BUTTON_A: return PAD_A;
      case SDL_CONTROLLER_BUTTON_B: return PAD_B;
      case SDL_CONTROLLER_BUTTON_X: return PAD_X;
      case SDL_CONTROLLER_BUTTON_Y: return PAD_Y;
      case SDL_CONTROLLER_BUTTON_LEFTSHOULDER: return PAD_LEFT_SHOULDER;
      case SDL_CONTROLLER_BUTTON_RIGHTSHOULDER: return PAD_RIGHT_SHOULDER;
      case SDL_CONTROLLER_BUTTON_BACK: return PAD_BACK;
      case SDL_CONTROLLER_BUTTON_START: return PAD_START;
      case SDL_CONTROLLER_BUTTON_DPAD_UP: return PAD_UP;
      case SDL_CONTROLLER_BUTTON_DPAD_DOWN: return PAD_DOWN;
      case SDL_CONTROLLER_BUTTON_DPAD_LEFT: return PAD_LEFT;
      case SDL_CONTROLLER_BUTTON_DPAD_RIGHT: return PAD_RIGHT;
      default: return -1;
    }
  }

  static SDL_GameControllerButton SdlPadButton(int pad) {
    for (int b = 0; b < SDL_CONTROLLER_BUTTON_MAX; ++b)
      if (PadButton(static_cast<Uint8>(b)) == pad) return static_cast<SDL_GameControllerButton>(b);
    return SDL_CONTROLLER_BUTTON_INVALID;
  }

  // While a message box is open: a thread of its own reads the controllers
  // and, at a new press of the confirming button, hands the box the Return
  // key, which is its OK. It ends with the box.
  class BoxConfirmer {
   public:
    BoxConfirmer(SdlBackend& b, int pad) {
      const SDL_GameControllerButton button = SdlPadButton(pad);
      SDL_SysWMinfo info;
      SDL_VERSION(&info.version);
      if (b.pads_.empty() || button == SDL_CONTROLLER_BUTTON_INVALID || !b.window_ ||
          !SDL_GetWindowWMInfo(b.window_, &info) || info.subsystem != SDL_SYSWM_X11)
        return;
      std::vector<SDL_JoystickID> ids;
      for (const auto& [id, p] : b.pads_) ids.push_back(id);
      // The box has the focus: SDL would drop the controllers' presses of
      // a window in the background.
      SDL_SetHint(SDL_HINT_JOYSTICK_ALLOW_BACKGROUND_EVENTS, "1");
      background_ = true;
      thread_ = std::thread([this, ids, button, owner = info.info.x11.window] { Watch(ids, button, owner); });
    }
    ~BoxConfirmer() {
      done_ = true;
      if (thread_.joinable()) thread_.join();
      if (background_) SDL_SetHint(SDL_HINT_JOYSTICK_ALLOW_BACKGROUND_EVENTS, "0");
    }

   private:
    void Watch(const std::vector<SDL_JoystickID>& ids, SDL_GameControllerButton button, Window owner) {
      Display* d = XOpenDisplay(nullptr);
      if (!d) return;
      // A button already held when the box opened must be let go first.
      std::map<SDL_JoystickID, bool> held;
      for (bool first = true; !done_; first = false) {
        SDL_GameControllerUpdate();
        for (SDL_JoystickID id : ids) {
          SDL_GameController* pad = SDL_GameControllerFromInstanceID(id);
          const bool down = pad && SDL_GameControllerGetButton(pad, button);
          if (down && !held[id] && !first) PressReturn(d, owner);
          held[id] = down;
        }
        SDL_Delay(10);
      }
      XCloseDisplay(d);
    }

    // The box is the window that is transient for the game's: a child of
    // the screen's root, or of a window manager's frame there.
    static Window FindBox(Display* d, Window w, Window owner, int depth) {
      Window root, parent, *kids = nullptr;
      unsigned n = 0;
      Window found = None;
      if (!XQueryTree(d, w, &root, &parent, &kids, &n)) return None;
      for (unsigned i = 0; i < n && found == None; ++i) {
        Window t = None;
        if (XGetTransientForHint(d, kids[i], &t) && t == owner) found = kids[i];
        else if (depth > 0) found = FindBox(d, kids[i], owner, depth - 1);
      }
      if (kids) XFree(kids);
      return found;
    }

    static void PressReturn(Display* d, Window owner) {
      const Window box = FindBox(d, DefaultRootWindow(d), owner, 1);
      if (box == None) return;
      XEvent ev{};
      ev.xkey.display = d;
      ev.xkey.window = box;
      ev.xkey.root = DefaultRootWindow(d);
      ev.xkey.same_screen = True;
      ev.xkey.keycode = XKeysymToKeycode(d, XK_Return);
      ev.xkey.type = KeyPress;
      XSendEvent(d, box, False, KeyPressMask, &ev);
      ev.xkey.type = KeyRelease;
      XSendEvent(d, box, False, KeyReleaseMask, &ev);
      XFlush(d);
    }

    std::atomic<bool> done_{false};
    bool background_ = false;
    std::thread thread_;
  };

  bool Translate(const SDL_Event& e, InputEvent& out) {
    out = InputEvent{};
    // SDL's time of the event, on this backend's tick counter.
    out.time = Ticks() - (SDL_GetTicks() - e.common.timestamp);
    // The text a key types comes right after its press (or repeat), from
    // the same event of the display; text after anything else is from no
    // key (an input method's, which comes after the display's events).
    const int typing_code = typing_code_;
    const bool typing_repeat = typing_repeat_;
    typing_code_ = 0;
    typing_repeat_ = false;
    switch (e.type) {
      case SDL_MOUSEMOTION:
        out.kind = InputEvent::MouseMove;
        out.x = FloorDiv(e.motion.x, scale_);
        out.y = FloorDiv(e.motion.y, scale_);
        out.shift = Mods();
        pointer_ = {out.x, out.y};
        return true;
      case SDL_MOUSEBUTTONDOWN:
      case SDL_MOUSEBUTTONUP:
        if (e.button.button != SDL_BUTTON_LEFT && e.button.button != SDL_BUTTON_RIGHT &&
            e.button.button != SDL_BUTTON_MIDDLE)
          return false;
        out.kind = e.type == SDL_MOUSEBUTTONDOWN ? InputEvent::MouseDown : InputEvent::MouseUp;
        out.x = FloorDiv(e.button.x, scale_);
        out.y = FloorDiv(e.button.y, scale_);
        out.button = Button(e.button.button);
        out.shift = Mods();
        pointer_ = {out.x, out.y};
        if (out.kind == InputEvent::MouseDown) press_rest_ = {e.button.x - out.x * scale_, e.button.y - out.y * scale_};
        return true;
      case SDL_TEXTINPUT:
        // Final text: a key's, or what an input method committed (SDL cuts
        // a long commit into pieces of at most 31 bytes, one after another).
        out.kind = InputEvent::Text;
        out.text = e.text.text;
        out.code = typing_code;
        out.repeat = typing_repeat;
        composition_shown_ = false;
        return true;
      case SDL_TEXTEDITING:
      case SDL_TEXTEDITING_EXT:
        // An input method's composition, whole, as it stands now (the
        // extended event carries one of 32 bytes or more); empty when it
        // was cancelled, or after its commit. Where its caret or selection
        // lies is not shown: the field shows typed text only.
        out.kind = InputEvent::Text;
        out.composing = true;
        if (e.type == SDL_TEXTEDITING) {
          out.text = e.edit.text;
        } else {
          out.text = e.editExt.text ? e.editExt.text : "";
          SDL_free(e.editExt.text);
        }
        // An input method that empties its composition right before it
        // commits it (both come from one of its answers, one after the
        // other) ends it by the commit: the composition is not erased
        // and typed anew, so what stays is what was shown.
        composition_shown_ = !out.text.empty();
        return composition_shown_ || !CommitFollows();
      case SDL_KEYDOWN: {
        out.kind = InputEvent::Key;
        out.shift = Mods();
        out.repeat = e.key.repeat != 0;
        out.code = static_cast<int>(e.key.keysym.scancode) + 1;
        typing_code_ = out.code;
        typing_repeat_ = out.repeat;
        if (int digit = Digit(e.key.keysym.scancode); digit >= 0) {
          out.key = digit;
          return true;
        }
        switch (e.key.keysym.sym) {
          case SDLK_RETURN:
          case SDLK_KP_ENTER: out.key = VK_RETURN; break;
          case SDLK_ESCAPE: out.key = VK_ESCAPE; break;
          case SDLK_BACKSPACE: out.key = VK_BACK; break;
          case SDLK_LEFT: out.key = VK_LEFT; break;
          case SDLK_RIGHT: out.key = VK_RIGHT; break;
          case SDLK_HOME: out.key = VK_HOME; break;
          case SDLK_END: out.key = VK_END; break;
          case SDLK_DELETE: out.key = VK_DELETE; break;
          case SDLK_SPACE: out.key = VK_SPACE; break;
          case SDLK_v:
            if (!(out.shift & ssCtrl)) return false;
            out.key = VK_V;
            break;
          default: return false;
        }
        return true;
      }
      case SDL_CONTROLLERDEVICEADDED:
        // Every controller SDL has a mapping for (its own database and the
        // player's SDL_GAMECONTROLLERCONFIG), whenever it is plugged in.
        if (SDL_GameController* pad = SDL_GameControllerOpen(e.cdevice.which))
          pads_[SDL_JoystickInstanceID(SDL_GameControllerGetJoystick(pad))] = pad;
        return false;
      case SDL_CONTROLLERDEVICEREMOVED:
        if (auto it = pads_.find(e.cdevice.which); it != pads_.end()) {
          SDL_GameControllerClose(it->second);
          pads_.erase(it);
        }
        return false;
      case SDL_CONTROLLERBUTTONDOWN:
      case SDL_CONTROLLERBUTTONUP:
        out.key = PadButton(e.cbutton.button);
        if (out.key < 0) return false;
        out.kind = e.type == SDL_CONTROLLERBUTTONDOWN ? InputEvent::PadDown : InputEvent::PadUp;
        out.device = e.cbutton.which;
        return true;
      case SDL_CONTROLLERAXISMOTION:
        if (e.caxis.axis != SDL_CONTROLLER_AXIS_LEFTX && e.caxis.axis != SDL_CONTROLLER_AXIS_LEFTY) return false;
        out.kind = InputEvent::PadAxis;
        out.key = e.caxis.axis == SDL_CONTROLLER_AXIS_LEFTX ? PAD_AXIS_X : PAD_AXIS_Y;
        out.x = e.caxis.value;
        out.device = e.caxis.which;
        return true;
      case SDL_QUIT: out.kind = InputEvent::CloseRequest; return true;
      case SDL_WINDOWEVENT:
        // The first place a Wayland compositor gives the window comes once
        // it shows the window.
        if (raise_when_shown_ && window_ &&
            (e.window.event == SDL_WINDOWEVENT_MOVED || e.window.event == SDL_WINDOWEVENT_EXPOSED)) {
          raise_when_shown_ = false;
          SDL_RaiseWindow(window_);
        }
        switch (e.window.event) {
          case SDL_WINDOWEVENT_CLOSE: out.kind = InputEvent::CloseRequest; return true;
          case SDL_WINDOWEVENT_MINIMIZED: out.kind = InputEvent::Minimized; return true;
          case SDL_WINDOWEVENT_FOCUS_LOST:
            if (!wayland_ || minimise_asked_ == 0) return false;
            minimised_by_focus_ = e.common.timestamp - minimise_asked_ <= 1000;
            minimise_asked_ = 0;
            if (!minimised_by_focus_) return false;
            out.kind = InputEvent::Minimized;
            return true;
          case SDL_WINDOWEVENT_FOCUS_GAINED:
            if (!minimised_by_focus_) return false;
            minimised_by_focus_ = false;
            out.kind = InputEvent::Restored;
            return true;
          case SDL_WINDOWEVENT_RESTORED: out.kind = InputEvent::Restored; return true;
          case SDL_WINDOWEVENT_EXPOSED: out.kind = InputEvent::Exposed; return true;
          case SDL_WINDOWEVENT_LEAVE:
            // The pointer left the window: the controls hear a move to
            // a point outside every control.
            if (SDL_GetMouseState(nullptr, nullptr) != 0) return false;
            out.kind = InputEvent::MouseMove;
            out.x = -1;
            out.y = -1;
            pointer_ = {-1, -1};
            return true;
          default: return false;
        }
      default: return false;
    }
  }

  // Without its window the game cannot go on: say why and end.
  [[noreturn]] void FailStart(const char* what) {
    std::string text = what;
    if (*SDL_GetError()) text += std::string(": ") + SDL_GetError();
    DestroyWindow();
    ReportStartFailure(text);
    std::exit(1);
  }

  // Waits for input as WaitForDisplayUntil does, for kNoDeadline without
  // limit; while a controller is plugged in it looks at the controllers
  // every kPadPollNs (SDL reads them only when asked), and for a while
  // after a device came or went in /dev/input (a controller plugged in is
  // announced by the system a moment after its node appears).
  void WaitForInputUntil(std::int64_t deadline_ns) {
    const std::int64_t now = MonotonicNs();
    if (!pads_.empty() || now < detect_until_ns_) deadline_ns = std::min(deadline_ns, now + kPadPollNs);
    if (deadline_ns == kNoDeadline) {
      pollfd fds[2] = {{display_fd_, POLLIN, 0}, {hotplug_fd_, POLLIN, 0}};
      ppoll(fds, hotplug_fd_ >= 0 ? 2 : 1, nullptr, nullptr);
    } else {
      WaitForDisplayUntil(deadline_ns, hotplug_fd_);
    }
    DevicesChanged();
  }

  // Empties the watch of /dev/input; when it held a change, controllers
  // are looked for during the next seconds.
  void DevicesChanged() {
    if (hotplug_fd_ < 0) return;
    char buf[4096];
    bool changed = false;
    while (read(hotplug_fd_, buf, sizeof buf) > 0) changed = true;
    if (changed) detect_until_ns_ = MonotonicNs() + kDetectNs;
  }

  static int WatchDevices() {
    const int fd = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    if (fd < 0) return -1;
    if (inotify_add_watch(fd, "/dev/input", IN_CREATE | IN_DELETE | IN_ATTRIB | IN_MOVED_TO) < 0) {
      close(fd);
      return -1;
    }
    return fd;
  }

  // Blocks until the display's connection has input or the monotonic
  // clock reaches deadline_ns. The deadline is kept by a timer of its own:
  // the kernel lets a poll's timeout run late by a thousandth of its
  // length (2.4 ms of a 2400 ms sleep), a timer it wakes exactly.
  void WaitForDisplayUntil(std::int64_t deadline_ns, int also_fd = -1) {
    std::int64_t ns = deadline_ns - MonotonicNs();
    if (ns <= 0) return;
    // Without the connection's descriptor a close is looked for every 10 ms.
    if (display_fd_ < 0) {
      if (ns > 10 * 1000000) deadline_ns -= ns - 10 * 1000000;
      SleepUntilNs(deadline_ns);
      return;
    }
    pollfd fds[3] = {{display_fd_, POLLIN, 0}, {also_fd, POLLIN, 0}, {timer_fd_, POLLIN, 0}};
    const nfds_t n = also_fd >= 0 ? 2 : 1;
    if (timer_fd_ >= 0) {
      const itimerspec at{{0, 0}, NsToTimespec(deadline_ns)};
      if (timerfd_settime(timer_fd_, TFD_TIMER_ABSTIME, &at, nullptr) == 0) {
        fds[n] = fds[2];
        ppoll(fds, n + 1, nullptr, nullptr);
        return;
      }
    }
    const timespec ts = NsToTimespec(ns);
    ppoll(fds, n, &ts, nullptr);
  }

  // Waits until the deadline on the monotonic clock, which then counts as
  // the end of a wait; returns false at once when the desktop asks the
  // window to close.
  bool WaitUntil(std::int64_t deadline_ns) {
    for (;;) {
      if (CloseRequested()) return false;
      if (MonotonicNs() >= deadline_ns) break;
      WaitForDisplayUntil(deadline_ns);
    }
    Woke(deadline_ns);
    return true;
  }

  // A wait ran to its end at `at`.
  void Woke(std::int64_t at) {
    timeline_.Woke(at);
    wake_sdl_ticks_ = SDL_GetTicks();
  }

  Timeline timeline_{MonotonicNs()};
  std::uint32_t wake_sdl_ticks_ = 0;  // SDL's tick count at the last wait's end, the clock of its events' times
  int display_fd_ = -1;               // the display's connection (X11 or Wayland)
  bool wayland_ = false;              // the window is a Wayland compositor's
  bool raise_when_shown_ = false;
  bool in_message_ = false;                // a message box is open
  Uint32 minimise_asked_ = 0;              // Wayland: SDL's ticks when a minimise was asked, until the focus went
  bool minimised_by_focus_ = false;        // Wayland: the focus went after a minimise, and has not come back
  std::function<bool(TPoint)> drag_area_;  // where a left press moves the window
  bool trimmed_ = false;                   // the heap was trimmed after the start
  int timer_fd_ = timerfd_create(CLOCK_MONOTONIC, TFD_CLOEXEC);
  // The game controllers plugged in, by SDL's instance id.
  std::map<SDL_JoystickID, SDL_GameController*> pads_;
  static constexpr std::int64_t kNoDeadline = INT64_MAX;
  // How often the controllers are read while one is plugged in: a press
  // waits at most this long, about as long as a key's way through the
  // display server.
  static constexpr std::int64_t kPadPollNs = 2 * 1000000;
  static constexpr std::int64_t kDetectNs = 3000 * 1000000LL;
  int hotplug_fd_ = WatchDevices();  // a watch of /dev/input, or -1
  std::int64_t detect_until_ns_ = 0;

  int scale_;  // lowered once, when the window is made, if it does not fit the screen
  bool calm_;  // less motion asked for
  std::unique_ptr<Speech> speech_;
  TPoint rest_{0, 0};                // the window's place on the screen beyond whole blocks
  TPoint placed_{INT_MIN, INT_MIN};  // where a drag put the window last
  TPoint press_rest_{0, 0};          // the last press's place within its block
  // The key whose press or repeat was the event translated last, for the
  // text it types right after.
  int typing_code_ = 0;
  bool typing_repeat_ = false;
  // An input method's composition shows (the last text was a composition,
  // not empty), and the key press put behind its answer last.
  bool composition_shown_ = false;
  SDL_KeyboardEvent requeued_{};
  SDL_Window* window_ = nullptr;
  int win_w_ = 0, win_h_ = 0;  // the frame's size the window has
  TPoint pointer_{-1, -1};
  std::deque<Cursor> cursors_;
  CursorHandle cursor_ = nullptr;  // the cursor chosen last
  bool cursor_visible_ = true;     // a deque: the handles are their addresses
  SdlAudio audio_;
};

}  // namespace

namespace {
// A stray error of the X server (a request about a window that is already
// gone, as may happen while the window closes) must not end the game, as
// the X library's own handler would: report it and go on.
int ReportXError(Display* display, XErrorEvent* e) {
  char text[256] = "";
  XGetErrorText(display, e->error_code, text, sizeof text);
  std::fprintf(stderr, "quorlx: X error ignored: %s (request %d)\n", text, e->request_code);
  return 0;
}
}  // namespace

namespace {
// SDL's drivers that show nothing on any screen.
bool InvisibleVideoDriver(const char* driver) {
  return driver && (std::strcmp(driver, "offscreen") == 0 || std::strcmp(driver, "dummy") == 0);
}

std::string DisplayNames() {
  const char* x = std::getenv("DISPLAY");
  const char* wayland = std::getenv("WAYLAND_DISPLAY");
  std::string names;
  if (x && *x) names += std::string(" \"") + x + "\"";
  if (wayland && *wayland) names += std::string(names.empty() ? "" : " or") + " \"" + wayland + "\"";
  return names.empty() ? ": neither DISPLAY nor WAYLAND_DISPLAY is set" : names;
}
}  // namespace

namespace {
// SDL's video (the display's connection, its extensions, the keyboard's
// input method) starts on a thread of its own while the program decodes
// its pictures, opens its fonts and builds its window, which need no
// display; the backend waits for it before it first touches the display.
// SDL makes Xlib safe for threads, and nothing else of SDL's video or
// events is used before the wait. The thread is one of SDL's, which frees
// what SDL keeps for each of its threads when it ends.
struct DisplayStart {
  SDL_Thread* thread = nullptr;
  bool ok = false;
  bool wayland_first = false;   // SDL tries the Wayland driver first
  std::string wayland_trouble;  // why it is not tried
};
DisplayStart g_display;

// Whether SDL's first video driver to try is Wayland's: asked for first,
// or, by default, when there is no X display.
bool WaylandFirst(const char* asked) {
  if (asked && *asked) return std::strncmp(asked, "wayland", 7) == 0 && (asked[7] == 0 || asked[7] == ',');
  const char* x = std::getenv("DISPLAY");
  return !(x && *x);
}

// What makes SDL 2.26's Wayland driver crash on this compositor, asked of
// it on a connection of the probe's own; empty when nothing does (or when
// there is no compositor to ask, which SDL then finds itself). Without a
// seat SDL crashes in SDL_Init; with a seat whose keyboard has no keymap
// (the last keyboard that typed has gone, a virtual one for example), at
// the window's first keyboard focus.
std::string WaylandTrouble() {
  wl_display* display = wl_display_connect(nullptr);
  if (!display) return "";
  struct Probe {
    wl_seat* seat = nullptr;
    std::uint32_t caps = 0;
    // The keymap's format; none is sent while the seat has no keyboard
    // that typed.
    std::uint32_t keymap = WL_KEYBOARD_KEYMAP_FORMAT_NO_KEYMAP;
  } probe;
  static const wl_registry_listener registry_listener{
      [](void* data, wl_registry* registry, std::uint32_t name, const char* interface, std::uint32_t) {
        auto* p = static_cast<Probe*>(data);
        if (!p->seat && std::strcmp(interface, wl_seat_interface.name) == 0)
          p->seat = static_cast<wl_seat*>(wl_registry_bind(registry, name, &wl_seat_interface, 1));
      },
      [](void*, wl_registry*, std::uint32_t) {}};
  static const wl_seat_listener seat_listener{
      [](void* data, wl_seat*, std::uint32_t caps) { static_cast<Probe*>(data)->caps = caps; }, nullptr};
  static const wl_keyboard_listener keyboard_listener{
      [](void* data, wl_keyboard*, std::uint32_t format, std::int32_t fd, std::uint32_t) {
        static_cast<Probe*>(data)->keymap = format;
        close(fd);
      },
      [](void*, wl_keyboard*, std::uint32_t, wl_surface*, wl_array*) {},
      [](void*, wl_keyboard*, std::uint32_t, wl_surface*) {},
      [](void*, wl_keyboard*, std::uint32_t, std::uint32_t, std::uint32_t, std::uint32_t) {},
      [](void*, wl_keyboard*, std::uint32_t, std::uint32_t, std::uint32_t, std::uint32_t, std::uint32_t) {},
      [](void*, wl_keyboard*, std::int32_t, std::int32_t) {}};
  std::string trouble;
  wl_registry* registry = wl_display_get_registry(display);
  wl_registry_add_listener(registry, &registry_listener, &probe);
  wl_keyboard* keyboard = nullptr;
  if (wl_display_roundtrip(display) >= 0 && !probe.seat) {
    trouble = "the compositor has no seat (no keyboard, no pointer)";
  } else if (probe.seat) {
    wl_seat_add_listener(probe.seat, &seat_listener, &probe);
    if (wl_display_roundtrip(display) >= 0 && (probe.caps & WL_SEAT_CAPABILITY_KEYBOARD)) {
      keyboard = wl_seat_get_keyboard(probe.seat);
      wl_keyboard_add_listener(keyboard, &keyboard_listener, &probe);
      if (wl_display_roundtrip(display) >= 0 && probe.keymap == WL_KEYBOARD_KEYMAP_FORMAT_NO_KEYMAP)
        trouble = "the keyboard has no keymap yet (type a key and start again)";
    }
  }
  if (keyboard) wl_keyboard_destroy(keyboard);
  if (probe.seat) wl_seat_destroy(probe.seat);
  wl_registry_destroy(registry);
  wl_display_disconnect(display);
  return trouble;
}

int StartVideo(void*) {
  // SDL's fault, but the game would be the one to crash.
  if (g_display.wayland_first) g_display.wayland_trouble = WaylandTrouble();
  if (!g_display.wayland_trouble.empty()) return 0;
  if (SDL_Init(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) return 0;
  // Without the controllers' part the game plays by mouse and keys.
  SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER);
  return 1;
}

void AwaitDisplay() {
  if (g_display.thread) {
    int started = 0;
    SDL_WaitThread(g_display.thread, &started);
    g_display.thread = nullptr;
    g_display.ok = started == 1;
  }
  if (!g_display.ok) {
    if (!g_display.wayland_trouble.empty())
      std::fprintf(stderr, "quorlx: cannot open the display%s: %s\n", DisplayNames().c_str(),
                   g_display.wayland_trouble.c_str());
    else std::fprintf(stderr, "quorlx: cannot open the display%s\n", DisplayNames().c_str());
    std::exit(1);
  }
}
}  // namespace

void ReportStartFailure(const std::string& text) {
  AwaitDisplay();
  std::fprintf(stderr, "quorlx: %s\n", text.c_str());
  if (SDL_WasInit(SDL_INIT_VIDEO) && !InvisibleVideoDriver(SDL_GetCurrentVideoDriver()))
    SDL_ShowSimpleMessageBox(SDL_MESSAGEBOX_ERROR, "QuorlX", text.c_str(), nullptr);
}

std::unique_ptr<Backend> CreateSdlBackend(int scale, bool speak, bool calm) {
  // Installed before SDL opens the display, so that SDL's own handler
  // hands errors on to this one.
  XSetErrorHandler(ReportXError);
  // The window's framebuffer is the X server's image, not a renderer's.
  SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
  SDL_SetHint(SDL_HINT_MOUSE_FOCUS_CLICKTHROUGH, "1");
  SDL_SetHint(SDL_HINT_VIDEO_X11_NET_WM_BYPASS_COMPOSITOR, "0");
  SDL_SetHint(SDL_HINT_APP_NAME, "QuorlX");
  // An input method's composition comes whole, however long, not cut at
  // 32 bytes (whatever the environment says: in pieces it would show
  // only its last).
  SDL_SetHintWithPriority(SDL_HINT_IME_SUPPORT_EXTENDED_TEXT, "1", SDL_HINT_OVERRIDE);
  // The screen may blank and lock as for any other window: the game is
  // played by mouse and keys, which keep it awake while someone plays.
  SDL_SetHint(SDL_HINT_VIDEO_ALLOW_SCREENSAVER, "1");
  // A close of the window comes once: SDL would follow it with a quit
  // event of its own, a second close request that cuts the close sound.
  SDL_SetHint(SDL_HINT_QUIT_ON_LAST_WINDOW_CLOSE, "0");
  // The class (X11) and the app id (Wayland) that the desktop entry's
  // StartupWMClass names, whatever the program file is called; SDL's
  // Wayland driver takes it only from the environment.
  SDL_SetHint("SDL_VIDEO_X11_WMCLASS", "quorlx");
  setenv("SDL_VIDEO_WAYLAND_WMCLASS", "quorlx", 0);
  SetFontEngine(&TtfFontEngine());
  // Without a display SDL would fall back to a driver that shows nothing,
  // and the game would run unseen until killed. Those drivers serve only
  // when SDL_VIDEODRIVER asks for them; so does Wayland when there is no
  // place to find a compositor (its library would print its own complaint).
  const char* asked = std::getenv("SDL_VIDEODRIVER");
  const char* runtime = std::getenv("XDG_RUNTIME_DIR");
  const char* wayland = std::getenv("WAYLAND_DISPLAY");
  const bool maybeWayland = (runtime && *runtime) || (wayland && *wayland);
  if (!asked || !*asked) {
    std::string drivers;
    for (int i = 0; i < SDL_GetNumVideoDrivers(); ++i) {
      const char* d = SDL_GetVideoDriver(i);
      if (!d || InvisibleVideoDriver(d) || (!maybeWayland && std::strcmp(d, "wayland") == 0)) continue;
      drivers += (drivers.empty() ? "" : ",") + std::string(d);
    }
    SDL_SetHint(SDL_HINT_VIDEODRIVER, drivers.empty() ? "none" : drivers.c_str());
  }
  g_display.wayland_first = maybeWayland && WaylandFirst(asked);
  // The tick counter starts here, before the video's thread can start it too.
  SDL_GetTicks64();
  g_display.thread = SDL_CreateThread(StartVideo, "QuorlXVideo", nullptr);
  if (!g_display.thread) g_display.ok = StartVideo(nullptr) == 1;
  return std::make_unique<SdlBackend>(scale < 1 ? 1 : scale, speak, calm);
}
