// The one small interface between the toolkit and the machine: clock,
// window, input, cursors, message boxes and sound. Each backend in
// backends/ implements it (SDL2 for the real program, the web page's, a
// headless one for the tests, a console that draws nothing);
// backends/README.md lists everything else a backend provides. Nothing
// outside the backends reads a clock, sleeps or touches a device.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "toolkit/Access.h"
#include "toolkit/Codecs.h"
#include "toolkit/Types.h"

class TControl;

// One input or window event, in window coordinates.
struct InputEvent {
  enum Kind {
    MouseMove,
    MouseDown,
    MouseUp,
    Key,           // a key that is not text: see the key codes below
    Text,          // typed text (UTF-8)
    CloseRequest,  // the desktop asks the window to close
    Minimized,
    Restored,
    Exposed,   // the window must be painted anew
    PadDown,   // a game controller's button went down: `key` is its pad code (below)
    PadUp,     // and came up again
    PadAxis,   // its left stick moved: `key` is the axis (PAD_AXIS_*), `x` the place
    Activate,  // the control named `text` (AccessControl::id) is activated
  };
  Kind kind = MouseMove;
  int x = 0;
  int y = 0;
  TMouseButton button = mbLeft;
  int key = 0;
  TShiftState shift = 0;  // keys held (ssShift, ssCtrl, ssAlt)
  std::string text;
  std::uint32_t time = 0;  // tick count when it happened
  // Key: sent again by the keyboard while the key is held; Text: typed by
  // such a repeat.
  bool repeat = false;
  // Key and Text: the key's place on the keyboard, the same for its press,
  // its repeats and the text they type (a backend's own numbers, never 0);
  // 0 for text that comes from no key (an input method, a touch screen's
  // keyboard).
  int code = 0;
  int device = 0;  // Pad*: which controller, for as long as it is plugged in
  // Text: what an input method is still composing. It shows in the text
  // field as typed text does; the next Text (composed or final) takes its
  // place from the first character where the two differ.
  bool composing = false;
  // The layer's, never a backend's: for mouse input made during a blocking
  // wait, the windowed control that was under the pointer when it was made.
  TControl* control = nullptr;
};

// Key codes of InputEvent::Key.
constexpr int VK_BACK = 8;
constexpr int VK_RETURN = 13;
constexpr int VK_ESCAPE = 27;
constexpr int VK_SPACE = 32;
constexpr int VK_END = 35;
constexpr int VK_HOME = 36;
constexpr int VK_LEFT = 37;
constexpr int VK_RIGHT = 39;
constexpr int VK_DELETE = 46;
constexpr int VK_V = 'V';  // with ssCtrl: paste
// The digits: VK_0 + n on the main row, VK_NUMPAD0 + n on the keypad. Return
// and the keypad's Enter are both VK_RETURN.
constexpr int VK_0 = '0';
constexpr int VK_NUMPAD0 = 0x60;

// The buttons of a game controller, by their place on the common layout
// (the browsers' standard mapping numbers them so too): A is the bottom
// face button, B the right, X the left, Y the top, whatever letters a
// controller prints on them.
constexpr int PAD_A = 0;
constexpr int PAD_B = 1;
constexpr int PAD_X = 2;
constexpr int PAD_Y = 3;
constexpr int PAD_LEFT_SHOULDER = 4;
constexpr int PAD_RIGHT_SHOULDER = 5;
constexpr int PAD_BACK = 8;   // also "View" or "Select"
constexpr int PAD_START = 9;  // also "Menu"
constexpr int PAD_UP = 12;
constexpr int PAD_DOWN = 13;
constexpr int PAD_LEFT = 14;
constexpr int PAD_RIGHT = 15;
// The left stick's axes; a place runs from -32768 (left, up) to 32767
// (right, down).
constexpr int PAD_AXIS_X = 0;
constexpr int PAD_AXIS_Y = 1;

using CursorHandle = void*;

// Waits of this length or longer have no limit: the tick counter cannot
// tell a deadline that far ahead from one that has passed.
constexpr std::uint32_t kUnlimitedWait = 0x80000000u;

class Backend {
 public:
  virtual ~Backend() = default;

  // Milliseconds, wrapping at 2^32.
  virtual std::uint32_t Ticks() = 0;
  // Blocks: nothing is processed while it sleeps. Returns early when the
  // desktop asks the window to close, so a close is never held up.
  virtual void Sleep(std::uint32_t ms) = 0;
  // A seed for the pseudo-random generator, from a clock.
  virtual std::uint64_t Seed() = 0;

  // The window: borderless, client size w x h, centred on the screen.
  virtual void CreateWindow(const std::string& caption, int w, int h) = 0;
  virtual void SetCaption(const std::string& caption) = 0;
  virtual void SetIcon(const std::vector<CursorImage>& images) = 0;
  virtual void ShowWindow() = 0;
  virtual void DestroyWindow() = 0;
  // Shows a frame of w x h pixels 0x00BBGGRR.
  virtual void Present(const std::uint32_t* pixels, int w, int h) = 0;
  // The same frame when only `changed` (window coordinates) differs from
  // the one shown last; by default it is shown whole.
  virtual void PresentRect(const std::uint32_t* pixels, int w, int h, const TRect& changed) {
    (void)changed;
    Present(pixels, w, h);
  }
  virtual TPoint WindowPosition() = 0;
  virtual void SetWindowPosition(TPoint p) = 0;
  virtual void Minimize() = 0;
  // A modal message box; returns when it is closed, by its OK, its keys or
  // a press of the controller's button `confirmPad`. The window below takes
  // no input meanwhile: mouse, key and controller input it got while the
  // box was open is dropped, not handed out afterwards.
  virtual void ShowMessage(const std::string& title, const std::string& text, int confirmPad) = 0;

  // Input. Events are handed out in the order they happened; an event is
  // available once the clock has reached its time.
  virtual bool PollEvent(InputEvent& ev) = 0;
  // Takes a pending request to close the window out of the input, leaving
  // every other event where it is; false when there is none.
  virtual bool TakeCloseRequest() = 0;
  // Waits until an event is available or ms have passed (0: no wait;
  // kUnlimitedWait or more, UINT32_MAX among them: no limit).
  virtual void WaitEvent(std::uint32_t ms) = 0;
  // The pointer's position in window coordinates.
  virtual TPoint PointerPosition() = 0;
  // Moves the window so that its point `grab` (window coordinates) lies
  // under the pointer's place on the screen now, whatever the window's own
  // events said last.
  virtual void PlaceWindowUnderPointer(TPoint grab) = 0;
  // Where a left press lets the desktop move the window by itself (window
  // coordinates), asked at the press, before the window hears of it; a
  // backend whose desktop moves its windows so asks it (nullptr: nowhere).
  virtual void SetDragArea(std::function<bool(TPoint)> area) { (void)area; }
  // How often a drag of the window looks at the pointer by itself, in ms
  // (0: never). A window that follows the pointer may hear of no motion
  // at all: its events skip moves that leave the pointer's place in the
  // window unchanged.
  virtual std::uint32_t DragPollMs() { return 0; }
  // Moves the pointer (window coordinates); a move follows as an event.
  virtual void WarpPointer(TPoint p) = 0;
  virtual std::string ClipboardText() = 0;
  // Where typed text goes now: the window rectangle of the focused text
  // field, empty when no field takes text. A page lays a text input of its
  // own there, so that an on-screen keyboard or an input method can reach
  // the field; a desktop window gets its keys anyway, and tells its input
  // method, which shows its candidates below the field.
  virtual void SetTextField(const TRect& field) { (void)field; }

  // Cursors: nullptr shows the system arrow.
  virtual CursorHandle CreateCursor(const CursorImage& image) = 0;
  virtual void SetCursor(CursorHandle cursor, bool visible) = 0;

  // The login name of the player: by default the user's running the
  // program, from the user database (empty when it has none).
  virtual std::string LoginName();

  // Sound: one wave at a time; starting one stops the one playing. The
  // name identifies the wave (for caching and for the record of a test).
  virtual void PlayWave(const std::string& name, const std::uint8_t* wav, std::size_t size, bool async) = 0;

  // For players who do not see the window (toolkit/Access.h). A phrase to
  // say now, without waiting for it; the phrases still being said cut off.
  virtual void Announce(const std::string& text) { (void)text; }
  virtual void Hush() {}
  // Whether the backend shows the window's controls to a reader; only then
  // are they looked at, and handed over when they change.
  virtual bool ShowsControls() { return false; }
  virtual void ShowControls(const std::vector<AccessControl>& controls) { (void)controls; }
  // The player asked for less motion.
  virtual bool ReducedMotion() { return false; }
};

// The backend in use. Set once at start (the program: the SDL backend; a
// test: a headless one).
Backend& CurrentBackend();
void SetBackend(std::unique_ptr<Backend> backend);
bool HasBackend();
