// The form, the application object with its message loop, and the screen
// with its cursor table.
#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "toolkit/Backend.h"
#include "toolkit/Controls.h"

enum TCloseAction { caNone, caHide, caFree, caMinimize };
using TCloseEvent = std::function<void(TObject* Sender, TCloseAction& Action)>;
// A key pressed (VK_ codes); Repeat when the keyboard sends it again while
// the key is held. Setting Key to 0 keeps it from the focused control.
using TFormKeyEvent = std::function<void(TObject* Sender, int& Key, TShiftState Shift, bool Repeat)>;
// A game controller's button pressed (PAD_ codes; the stick comes as the
// d-pad's directions); true when the form took it, false lets the window
// have it: the d-pad moves the focus mark, kPadPress presses the marked
// control.
using TPadEvent = std::function<bool(TObject* Sender, int Button)>;

// The controller's button that presses the marked control and confirms a
// message box.
constexpr int kPadPress = PAD_A;

// A top-level window. The main form owns the window of the program.
class TCustomForm : public TWinControl {
 public:
  explicit TCustomForm(TComponent* owner);
  ~TCustomForm() override;

  int ClientWidth() const { return Width(); }
  int ClientHeight() const { return Height(); }
  void SetClientWidth(int w) { SetWidth(w); }
  void SetClientHeight(int h) { SetHeight(h); }
  // Every frame is composed off screen and shown whole, so the window
  // never flickers; the flag is kept for the layout's sake.
  bool DoubleBuffered() const { return double_buffered_; }
  void SetDoubleBuffered(bool on) { double_buffered_ = on; }

  TControl* ActiveControl() const { return active_; }
  void SetActiveControl(TWinControl* control);

  TNotifyEvent OnCreate;
  TNotifyEvent OnDestroy;
  TCloseEvent OnClose;
  // With KeyPreview set, every key press reaches OnKeyDown first, whatever
  // control has the focus; typed text is not affected.
  bool KeyPreview() const { return key_preview_; }
  void SetKeyPreview(bool on) { key_preview_ = on; }
  TFormKeyEvent OnKeyDown;
  // Every press of a controller's button reaches it first. A button held
  // down acts once.
  TPadEvent OnPadDown;

  // Asks the form to close: raises OnClose; caHide or caFree close it (the
  // main form: the message loop ends).
  void Close();
  // The system's move command: the window follows the mouse until the left
  // button is released, while other messages are dispatched.
  void SystemMove();

  // Runs OnCreate (the application calls it once the layout is read) and
  // OnDestroy (before the application frees the form).
  void DoCreate();
  void DoDestroy();
  // Composes the whole window into one frame.
  void PaintWindow(std::vector<std::uint32_t>& frame);
  // Composes only the part `clip` of a frame that holds the window as it
  // was composed last.
  void PaintWindow(std::vector<std::uint32_t>& frame, const TRect& clip);
  void PaintControl(TCanvas& canvas) override;
  void TextChanged() override;

 private:
  friend class TApplication;
  TWinControl* active_ = nullptr;
  bool double_buffered_ = false;
  bool key_preview_ = false;
};

class TForm : public TCustomForm {
 public:
  using TCustomForm::TCustomForm;
};

class TApplication : public TComponent {
 public:
  TApplication();
  ~TApplication() override;

  void Initialize();
  // The main form's window is the program's only one and carries its
  // task-bar entry on every desktop here.
  bool MainFormOnTaskBar = false;
  const std::string& Title() const { return title_; }
  void SetTitle(const std::string& title) { title_ = title; }
  // Creates the form (owned by the application); the first becomes the
  // main form, whose window is created, centred and shown.
  template <class F>
  void CreateForm(F*& ref) {
    ref = new F(this);
    FormCreated(ref);
  }
  TCustomForm* MainForm() const { return main_form_; }

  // Runs the message loop until the main form closes.
  void Run();
  // Handles every pending message, repaints included; may be called from
  // inside a handler.
  void ProcessMessages();
  void Terminate() { terminated_ = true; }
  // Handles a request to close the window that came while the program
  // was not processing messages (during a sleep), ahead of other input.
  void CloseIfAsked();
  // At the end of a blocking wait (a sleep, a synchronous sound): the mouse
  // input made during it is taken in and tied to the windowed control (a
  // button, a panel, the form) that was under the pointer then, which it
  // reaches when it is handled, whatever covers that place by then; within
  // it, the graphic control there at that time takes it. Nothing changed
  // on the window during the wait, so the window as it stands is the
  // window the player aimed at.
  void KeepInputOfWait();
  // While the returned hold lives, no key press, no repeat and no typed
  // text reaches the controls: what is made meanwhile, and what still
  // waits to be handled when the hold ends, is dropped. A key held down
  // through the hold reaches nothing after it either: its repeats, and the
  // text they type, are dropped until it is pressed anew.
  class KeyHold {
   public:
    explicit KeyHold(TApplication& app) : app_(&app) { app_->HoldKeys(true); }
    KeyHold(const KeyHold&) = delete;
    KeyHold& operator=(const KeyHold&) = delete;
    ~KeyHold() { app_->HoldKeys(false); }

   private:
    TApplication* app_;
  };
  [[nodiscard]] KeyHold HoldKeys() { return KeyHold(*this); }
  // Whether the handler running now runs inside another one, at a point
  // where that one lets messages be processed.
  bool InNestedHandler() const { return dispatch_depth_ > 1; }
  // Runs `click`, a click on `control`, as soon as the outermost handler
  // has returned to the message loop (at once when no handler runs), if
  // the control could be clicked then: it shows, it is enabled, and no
  // panel lies over it (a message box is closed by then). Otherwise the
  // click is dropped; so is a second one on the same control while one
  // waits.
  void AfterHandlers(TControl* control, std::function<void()> click);
  bool Terminated() const { return terminated_; }
  void Minimize();
  TNotifyEvent OnRestore;
  // The default error report: the message in a message box.
  void ShowException(const std::exception& e);

  // For the layer: the window, or a rectangle of it (window coordinates),
  // needs painting. The next paint composes and shows only what was
  // invalidated since the last one.
  void InvalidateWindow();
  void InvalidateRect(const TRect& r);
  void PaintNow();
  // The mouse capture, hover and focus bookkeeping.
  void ReleaseCapture();
  void ControlDestroyed(TControl* c);
  TControl* CaptureControl() const { return capture_; }
  // Queues a mouse-move at the pointer's position (after SetCursorPos).
  void QueuePointerMove();
  // Hands one event to the controls (normally done by ProcessMessages).
  void Dispatch(const InputEvent& ev);
  // The next event: queued ones first, then the backend's.
  bool NextEvent(InputEvent& ev);
  // Whether a left press at p (window coordinates) would move the window
  // now, by the test of the control that would get it.
  bool PressMovesWindow(TPoint p);
  // Where the mouse event being handled happened (window coordinates).
  TPoint LastMousePos() const { return last_mouse_pos_; }
  // The frame as last composed.
  const std::vector<std::uint32_t>& Frame() const { return frame_; }
  // Updates the shown pointer to the control under it.
  void UpdateCursor();
  // The control the focus mark shows on, nullptr while no mark shows. The
  // mark comes with the controller's d-pad and goes with a mouse press.
  TControl* Marked() const { return mark_shown_ ? marked_ : nullptr; }
  void SetMarked(TControl* c);
  // The window's controls as a reader meets them (toolkit/Access.h), asked
  // for at each change of the window when the backend shows them, and at
  // each step of the d-pad, which walks them in this order.
  void SetAccessList(std::function<std::vector<AccessControl>()> list) { access_list_ = std::move(list); }
  const std::vector<AccessControl>& AccessList() const { return access_; }

 private:
  void FormCreated(TCustomForm* form);
  void DispatchEvent(const InputEvent& ev);
  TControl* HeldTarget(TControl* windowed, TPoint p);
  void MouseEvent(const InputEvent& ev);
  void KeyEvent(const InputEvent& ev);
  void TextEvent(const InputEvent& ev);
  void PadEvent(const InputEvent& ev);
  void PadPress(int button);
  // The controls the d-pad walks now: those of the window's list of its
  // controls (SetAccessList) that can be pressed, in its order; those of a
  // window that lists none as they lie on it (toolkit/Focus.h).
  std::vector<TControl*> FocusOrderNow();
  void HideMark();
  void OfferChar(char32_t c);
  // The focused control that takes typed characters, if there is one.
  TWinControl* TextTarget() const;
  void SetMouseControl(TControl* c);
  TControl* ControlAt(TPoint p);

  std::string title_;
  TCustomForm* main_form_ = nullptr;
  bool terminated_ = false;
  bool dirty_ = true;
  TRect damage_{0, 0, 0, 0};  // what needs painting; all of it when whole_
  bool whole_ = true;
  // The frame shown is to be handed over whole again, as it is kept (the
  // window lost what it showed); only what changed is composed anew.
  bool reshow_ = false;
  bool hold_present_ = false;  // compose only; the frame is shown later
  std::vector<std::uint32_t> frame_;
  TControl* capture_ = nullptr;
  TControl* mouse_control_ = nullptr;
  TControl* clicked_ = nullptr;
  // Double-click detection.
  std::uint32_t last_down_time_ = 0;
  TPoint last_down_pos_{-100, -100};
  TControl* last_down_control_ = nullptr;
  bool last_was_double_ = false;
  bool minimized_ = false;
  TPoint last_mouse_pos_{0, 0};
  TShiftState buttons_ = 0;
  std::deque<InputEvent> queue_;
  // Moves what the backend holds to the end of queue_, in its order.
  void QueueWaitingInput();
  int paint_depth_ = 0;
  int dispatch_depth_ = 0;  // handlers of events running, nested ones included
  struct WaitingClick {
    TControl* control;
    std::function<void()> click;
  };
  std::deque<WaitingClick> after_handlers_;
  // Whether a click on the control would reach it now.
  bool Clickable(TControl* c);
  void HoldKeys(bool on);
  // Whether a key press or typed text is dropped by the key hold.
  bool HeldOff(const InputEvent& ev);
  int key_holds_ = 0;  // the holds alive
  // The keys whose press in progress reached the controls: their repeats
  // do too.
  std::set<int> acting_keys_;
  TRect text_field_{0, 0, 0, 0};  // as the backend was told last
  // The controllers' buttons held down, by device and button, and the
  // direction each stick's axis points in (-1, 0, 1).
  std::set<std::pair<int, int>> pad_held_;
  std::map<std::pair<int, int>, int> stick_;
  TControl* marked_ = nullptr;
  bool mark_shown_ = false;
  // Hands the controls to the backend when they changed.
  void ShowAccessList();
  std::function<std::vector<AccessControl>()> access_list_;
  std::vector<AccessControl> access_;  // as the backend was told last
  // The text an input method is composing into `target`: each character
  // as it came and whether the control took it (a rule of the field may
  // refuse it).
  struct Composition {
    TWinControl* target = nullptr;
    std::u32string sent;
    std::vector<bool> took;
  };
  Composition composition_;
  friend class TCustomForm;
};

extern TApplication* Application;

using HCURSOR = CursorHandle;
// Loads a cursor resource (name without regard to case); nullptr when
// there is none.
HCURSOR LoadCursor(const std::string& name);

class TScreen {
 public:
  // The cursor table. A null handle removes the number, so controls with
  // it show the system's arrow.
  void SetCursors(TCursor index, HCURSOR cursor);
  HCURSOR Cursors(TCursor index) const;
  // The application-wide override: crDefault lets each control decide,
  // crNone (-1) shows no pointer, any other number shows that cursor.
  TCursor Cursor() const { return cursor_; }
  void SetCursor(TCursor c);

 private:
  std::map<TCursor, HCURSOR> cursors_;
  TCursor cursor_ = crDefault;
};

extern TScreen* Screen;

// Sets up the layer on a backend and creates Application and Screen.
void InitPlatform(std::unique_ptr<Backend> backend);
// Frees the application, the screen and the backend.
void ShutdownPlatform();
