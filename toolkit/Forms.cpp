#include "toolkit/Forms.h"

#include <algorithm>
#include <cstdlib>

#include "toolkit/Codecs.h"
#include "toolkit/Focus.h"
#include "toolkit/Resources.h"
#include "base/SysUtils.h"

TApplication* Application = nullptr;
TScreen* Screen = nullptr;

namespace {
// A double click: a second left press within this time and this
// distance of the first.
constexpr std::uint32_t kDoubleClickMs = 500;
constexpr int kDoubleClickDistance = 2;

bool IsMouse(InputEvent::Kind k) {
  return k == InputEvent::MouseMove || k == InputEvent::MouseDown || k == InputEvent::MouseUp;
}

TShiftState ButtonBit(TMouseButton b) {
  switch (b) {
    case mbLeft: return ssLeft;
    case mbRight: return ssRight;
    case mbMiddle: return ssMiddle;
  }
  return 0;
}

void PaintTree(TControl* c, std::uint32_t* px, int stride, int w, int h, TPoint origin, const TRect& clip);

// The focus mark: a frame two pixels wide just inside the control's edge,
// in the light yellow of the score, which stands out on every picture of
// the window.
constexpr TColor kMarkColour = 0x80FFFF;
constexpr int kMarkWidth = 2;

void PaintMark(const TControl* c, std::uint32_t* px, int stride, TPoint origin, const TRect& clip) {
  const TRect b = Bounds(origin.X, origin.Y, c->Width(), c->Height());
  const TRect inner = Rect(b.Left + kMarkWidth, b.Top + kMarkWidth, b.Right - kMarkWidth, b.Bottom - kMarkWidth);
  const TRect r = IntersectRect(clip, b);
  for (int y = r.Top; y < r.Bottom; ++y)
    for (int x = r.Left; x < r.Right; ++x)
      if (!PtInRect(inner, {x, y})) px[y * stride + x] = kMarkColour;
}

// Paints a control and its children, and the focus mark over it when it
// carries the mark and can be pressed now (a button disabled for a game
// shows none).
void PaintMarked(TControl* c, std::uint32_t* px, int stride, int w, int h, TPoint origin, const TRect& clip) {
  PaintTree(c, px, stride, w, h, origin, clip);
  if (Application && Application->Marked() == c && c->ParentForm() && Pressable(*c->ParentForm(), c))
    PaintMark(c, px, stride, origin, clip);
}

// Paints a control and, for a windowed one, its children: graphic ones
// first, windowed ones above them, each kind in creation order.
void PaintTree(TControl* c, std::uint32_t* px, int stride, int w, int h, TPoint origin, const TRect& clip) {
  TRect r = IntersectRect(clip, Bounds(origin.X, origin.Y, c->Width(), c->Height()));
  if (r.IsEmpty()) return;
  TSurface s;
  s.pixels = px;
  s.stride = stride;
  s.width = w;
  s.height = h;
  s.origin = origin;
  s.clip = r;
  OffsetRect(s.clip, -origin.X, -origin.Y);
  // What is hidden is not painted at all. A windowed child paints every
  // pixel of its rectangle; the last one that covers the whole clip hides
  // the control and everything below it (an open panel hides the board).
  // Else the last graphic child that paints every pixel of the clip (the
  // window's background picture) hides the control's own colour and the
  // graphic children below it.
  std::size_t fromWindowed = 0, fromGraphic = 0;
  bool hiddenByWindowed = false, hiddenByGraphic = false;
  if (c->IsWindowed()) {
    const auto& kids = static_cast<TWinControl*>(c)->Controls();
    for (std::size_t i = kids.size(); i-- > 0;) {
      TControl* k = kids[i];
      if (!k->Visible()) continue;
      const TRect kb = Bounds(origin.X + k->Left(), origin.Y + k->Top(), k->Width(), k->Height());
      if (k->IsWindowed() && !hiddenByWindowed && IntersectRect(kb, r) == r) {
        hiddenByWindowed = true;
        fromWindowed = i;
      }
      if (!k->IsWindowed() && !hiddenByGraphic) {
        TRect local = r;
        OffsetRect(local, -kb.Left, -kb.Top);
        if (k->PaintsWhole(local)) {
          hiddenByGraphic = true;
          fromGraphic = i;
        }
      }
    }
  }
  if (!hiddenByWindowed && !hiddenByGraphic) {
    if (c->IsWindowed() && !(c->ControlStyle() & csOpaque)) {
      TColor col = c->Color();
      for (int y = r.Top; y < r.Bottom; ++y) std::fill(px + y * stride + r.Left, px + y * stride + r.Right, col);
    }
    c->PaintSurface(s);
  }
  if (!c->IsWindowed()) return;
  const auto& kids = static_cast<TWinControl*>(c)->Controls();
  if (!hiddenByWindowed) {
    for (std::size_t i = fromGraphic; i < kids.size(); ++i) {
      TControl* child = kids[i];
      if (child->IsWindowed() || !child->Visible()) continue;
      PaintMarked(child, px, stride, w, h, {origin.X + child->Left(), origin.Y + child->Top()}, r);
    }
  }
  for (std::size_t i = fromWindowed; i < kids.size(); ++i) {
    TControl* child = kids[i];
    if (!child->IsWindowed() || !child->Visible()) continue;
    PaintMarked(child, px, stride, w, h, {origin.X + child->Left(), origin.Y + child->Top()}, r);
  }
}

// Freed only by ShutdownPlatform: a backend must never be torn down by the
// exit handlers, for instance after the display went away and the X
// library ends the process, when tearing down would block forever.
Backend* g_backend = nullptr;
}  // namespace

// ---------------------------------------------------------------- backend

Backend& CurrentBackend() {
  if (!g_backend) {
    std::fprintf(stderr, "quorlx: no backend\n");
    std::abort();
  }
  return *g_backend;
}

void SetBackend(std::unique_ptr<Backend> backend) {
  delete g_backend;
  g_backend = backend.release();
}
bool HasBackend() { return g_backend != nullptr; }

void InitPlatform(std::unique_ptr<Backend> backend) {
  ShutdownPlatform();
  SetBackend(std::move(backend));
  Screen = new TScreen();
  Application = new TApplication();
}

void ShutdownPlatform() {
  delete Application;
  Application = nullptr;
  delete Screen;
  Screen = nullptr;
  delete g_backend;
  g_backend = nullptr;
}

// ---------------------------------------------------------------- TCustomForm

TCustomForm::TCustomForm(TComponent* owner) : TWinControl(owner) {
  SetParentFont(false);
  SetParentColor(false);
  SetColor(clSilver);
  SetControlStyle(csCaptureMouse | csClickEvents | csDoubleClicks);
}

TCustomForm::~TCustomForm() = default;

void TCustomForm::SetActiveControl(TWinControl* control) {
  if (active_ == control) return;
  if (active_) active_->Invalidate();
  active_ = control;
  if (active_) active_->Invalidate();
}

void TCustomForm::DoCreate() {
  if (OnCreate) OnCreate(this);
}

void TCustomForm::DoDestroy() {
  if (OnDestroy) OnDestroy(this);
  OnDestroy = nullptr;
}

void TCustomForm::Close() {
  TCloseAction action = caHide;
  if (OnClose) OnClose(this, action);
  if (action == caNone) return;
  if (Application && Application->MainForm() == this) {
    // The window goes at once; a handler still running unwinds without
    // waits (Sleep, busy waits and sounds return at once from now on).
    Application->Terminate();
    CurrentBackend().DestroyWindow();
  } else if (action == caMinimize) {
    CurrentBackend().Minimize();
  } else {
    Hide();
  }
}

void TCustomForm::PaintControl(TCanvas&) {}

void TCustomForm::TextChanged() {
  if (Application && Application->MainForm() == this && HasBackend()) CurrentBackend().SetCaption(Caption());
}

void TCustomForm::PaintWindow(std::vector<std::uint32_t>& frame) {
  int w = Width(), h = Height();
  // Every pixel is painted: the form fills itself with its colour first.
  frame.resize(static_cast<std::size_t>(w > 0 ? w : 0) * static_cast<std::size_t>(h > 0 ? h : 0));
  if (w <= 0 || h <= 0) return;
  PaintTree(this, frame.data(), w, w, h, {0, 0}, Rect(0, 0, w, h));
}

void TCustomForm::PaintWindow(std::vector<std::uint32_t>& frame, const TRect& clip) {
  int w = Width(), h = Height();
  if (w <= 0 || h <= 0 || frame.size() != static_cast<std::size_t>(w) * static_cast<std::size_t>(h)) {
    PaintWindow(frame);
    return;
  }
  TRect r = IntersectRect(clip, Rect(0, 0, w, h));
  if (r.IsEmpty()) return;
  PaintTree(this, frame.data(), w, w, h, {0, 0}, r);
}

void TCustomForm::SystemMove() {
  Backend& b = CurrentBackend();
  // The grab point: where the press was, in the window. It stays under
  // the pointer: the window's place follows from the pointer's place on
  // the screen, never from a motion's window coordinates, which count from
  // wherever the window stood when the desktop sent them.
  const TPoint grab = Application->LastMousePos();
  auto follow = [&] { b.PlaceWindowUnderPointer(grab); };
  const std::uint32_t poll = b.DragPollMs();
  Application->ReleaseCapture();
  Application->clicked_ = nullptr;
  // The window follows the pointer until the left button comes up; every
  // other message but the mouse's is still handled, painting included.
  for (;;) {
    InputEvent ev;
    if (!Application->NextEvent(ev)) {
      Application->PaintNow();
      b.WaitEvent(poll ? poll : UINT32_MAX);
      if (poll) follow();
      continue;
    }
    if (ev.kind == InputEvent::MouseMove) {
      follow();
      continue;
    }
    if (ev.kind == InputEvent::MouseUp) {
      Application->buttons_ &= ~ButtonBit(ev.button);
      if (ev.button == mbLeft) {
        follow();
        break;
      }
      continue;
    }
    if (ev.kind == InputEvent::MouseDown) continue;
    try {
      Application->Dispatch(ev);
    } catch (const std::exception& e) { Application->ShowException(e); }
    if (Application->Terminated()) break;
  }
  Application->buttons_ &= ~ssLeft;
}

// ---------------------------------------------------------------- TApplication

TApplication::TApplication() : TComponent(nullptr) {}

TApplication::~TApplication() {
  if (HasBackend()) CurrentBackend().SetDragArea(nullptr);
  // Forms hear their destroy event before anything of them is freed.
  for (int i = ComponentCount() - 1; i >= 0; --i) {
    if (auto* f = dynamic_cast<TCustomForm*>(Components(i))) f->DoDestroy();
  }
  while (ComponentCount() > 0) delete Components(ComponentCount() - 1);
  if (HasBackend()) CurrentBackend().DestroyWindow();
}

void TApplication::Initialize() {}

void TApplication::FormCreated(TCustomForm* form) {
  bool first = main_form_ == nullptr;
  if (first) {
    main_form_ = form;
    // The layout is read: the pages of the embedded files it took go back
    // before the creation handler decodes the pictures, which lowers the
    // start's peak of memory.
    ReleaseEmbeddedData();
  }
  form->DoCreate();
  if (first) {
    Backend& b = CurrentBackend();
    std::vector<CursorImage> icon;
    bool decoded = false;
    if (auto res = FindResource(RT_ICON, "MAINICON")) decoded = DecodeIco(res->data, res->size, icon);
    // The window's pictures and icon are decoded and its fonts open.
    ReleaseEmbeddedData();
    // The first frame is composed before the window is made, as it needs
    // no display, and handed over once the window is on the screen: a
    // window that is not shown keeps nothing of what it is given.
    hold_present_ = true;
    PaintNow();
    hold_present_ = false;
    b.CreateWindow(form->Caption(), form->Width(), form->Height());
    b.SetDragArea([this](TPoint p) { return PressMovesWindow(p); });
    if (decoded) b.SetIcon(icon);
    b.ShowWindow();
    b.Present(frame_.data(), form->Width(), form->Height());
    UpdateCursor();
    ShowAccessList();
  }
}

void TApplication::Run() {
  while (!terminated_) {
    ProcessMessages();
    if (terminated_) break;
    CurrentBackend().WaitEvent(UINT32_MAX);
  }
}

void TApplication::QueueWaitingInput() {
  InputEvent ev;
  while (CurrentBackend().PollEvent(ev)) queue_.push_back(ev);
}

bool TApplication::NextEvent(InputEvent& ev) {
  if (!queue_.empty()) {
    ev = queue_.front();
    queue_.pop_front();
    return true;
  }
  return CurrentBackend().PollEvent(ev);
}

void TApplication::ProcessMessages() {
  InputEvent ev;
  while (NextEvent(ev)) {
    try {
      Dispatch(ev);
    } catch (const std::exception& e) { ShowException(e); }
    if (terminated_) break;
  }
  if (dirty_) PaintNow();
}

void TApplication::InvalidateWindow() {
  dirty_ = true;
  whole_ = true;
}

void TApplication::InvalidateRect(const TRect& r) {
  if (r.IsEmpty() || whole_) return;  // whole_: all of it is due already
  damage_ = dirty_ ? Rect(std::min(damage_.Left, r.Left), std::min(damage_.Top, r.Top),
                          std::max(damage_.Right, r.Right), std::max(damage_.Bottom, r.Bottom))
                   : r;
  dirty_ = true;
}

void TApplication::PaintNow() {
  if (!main_form_ || paint_depth_ > 0) return;
  ++paint_depth_;
  const int w = main_form_->Width(), h = main_form_->Height();
  const bool whole = whole_ || frame_.size() != static_cast<std::size_t>(w > 0 ? w : 0) * (h > 0 ? h : 0);
  const TRect r = whole ? Rect(0, 0, w, h) : IntersectRect(damage_, Rect(0, 0, w, h));
  const bool reshow = reshow_ && !whole;
  dirty_ = false;
  whole_ = false;
  reshow_ = false;
  damage_ = Rect(0, 0, 0, 0);
  // Only what changed is composed and shown: a field lit costs its own
  // rectangle, not the window's.
  if (whole) main_form_->PaintWindow(frame_);
  else if (!r.IsEmpty()) main_form_->PaintWindow(frame_, r);
  if (hold_present_) {
    // shown by the caller
  } else if (reshow) {
    CurrentBackend().PresentRect(frame_.data(), w, h, Rect(0, 0, w, h));
  } else if (whole || !r.IsEmpty()) {
    CurrentBackend().PresentRect(frame_.data(), w, h, r);
  }
  // Focus, visibility and place of a text field all repaint it: the
  // backend hears of a change with the frame that shows it.
  TRect field{0, 0, 0, 0};
  if (TWinControl* t = TextTarget()) {
    const TPoint o = t->WindowOrigin();
    field = Rect(o.X, o.Y, o.X + t->Width(), o.Y + t->Height());
  }
  if (!hold_present_ && field != text_field_) {
    text_field_ = field;
    CurrentBackend().SetTextField(field);
  }
  if (!hold_present_) ShowAccessList();
  --paint_depth_;
}

void TApplication::ShowAccessList() {
  if (!access_list_ || !CurrentBackend().ShowsControls()) return;
  std::vector<AccessControl> now = access_list_();
  const bool same = now.size() == access_.size() &&
                    std::equal(now.begin(), now.end(), access_.begin(),
                               [](const AccessControl& a, const AccessControl& b) { return a.Shows(b); });
  access_ = std::move(now);
  if (!same) CurrentBackend().ShowControls(access_);
}

void TApplication::CloseIfAsked() {
  if (terminated_ || !main_form_) return;
  bool asked = false;
  for (auto it = queue_.begin(); it != queue_.end(); ++it) {
    if (it->kind == InputEvent::CloseRequest) {
      queue_.erase(it);
      asked = true;
      break;
    }
  }
  if (!asked) asked = CurrentBackend().TakeCloseRequest();
  if (asked) main_form_->Close();
}

void TApplication::KeepInputOfWait() {
  if (terminated_ || !main_form_) return;
  QueueWaitingInput();
  for (InputEvent& e : queue_) {
    if (!IsMouse(e.kind) || e.control) continue;
    TControl* c = ControlAt({e.x, e.y});
    while (c && !c->IsWindowed()) c = c->Parent();
    e.control = c;
  }
}

TControl* TApplication::HeldTarget(TControl* windowed, TPoint p) {
  // Which of its own graphic controls lies there is looked at now, as a
  // window finds it when it handles the input (a field lit during the wait
  // has gone out by then, and the board beneath takes the move).
  const auto* w = static_cast<TWinControl*>(windowed);
  const TPoint o = w->WindowOrigin();
  const TPoint local{p.X - o.X, p.Y - o.Y};
  const auto& kids = w->Controls();
  for (auto it = kids.rbegin(); it != kids.rend(); ++it) {
    TControl* c = *it;
    if (!c->IsWindowed() && c->Visible() && c->Enabled() && PtInRect(c->BoundsRect(), local)) return c;
  }
  return windowed;
}

void TApplication::HoldKeys(bool on) {
  key_holds_ += on ? 1 : -1;
  if (on || key_holds_ > 0 || terminated_) return;
  // What waits now was made during the hold.
  QueueWaitingInput();
  for (auto it = queue_.begin(); it != queue_.end();) {
    const bool typing = it->kind == InputEvent::Key || it->kind == InputEvent::Text;
    // A controller's presses made meanwhile go too; its releases and stick
    // moves stay: they only end a press.
    const bool pressed = it->kind == InputEvent::PadDown;
    if (typing) HeldOff(*it);
    it = typing || pressed ? queue_.erase(it) : it + 1;
  }
}

bool TApplication::HeldOff(const InputEvent& ev) {
  if (key_holds_ > 0) {
    if (ev.code) acting_keys_.erase(ev.code);
    return true;
  }
  if (!ev.repeat) {
    if (ev.code) acting_keys_.insert(ev.code);
    return false;
  }
  return ev.code && !acting_keys_.count(ev.code);
}

void TApplication::Minimize() {
  minimized_ = true;
  CurrentBackend().Minimize();
}

void TApplication::ShowException(const std::exception& e) {
  CurrentBackend().ShowMessage(title_, e.what(), kPadPress);
  // The box took the controllers' releases made while it was open: a
  // button held now acts again at its next press.
  pad_held_.clear();
  // Nor is input the layer had already taken from the backend handed out.
  for (auto it = queue_.begin(); it != queue_.end();) {
    const bool input = it->kind == InputEvent::MouseMove || it->kind == InputEvent::MouseDown ||
                       it->kind == InputEvent::MouseUp || it->kind == InputEvent::Key || it->kind == InputEvent::Text ||
                       it->kind == InputEvent::PadDown || it->kind == InputEvent::PadUp ||
                       it->kind == InputEvent::PadAxis || it->kind == InputEvent::Activate;
    it = input ? queue_.erase(it) : it + 1;
  }
}

void TApplication::ReleaseCapture() { capture_ = nullptr; }

void TApplication::ControlDestroyed(TControl* c) {
  if (capture_ == c) capture_ = nullptr;
  if (mouse_control_ == c) mouse_control_ = nullptr;
  if (clicked_ == c) clicked_ = nullptr;
  if (last_down_control_ == c) last_down_control_ = nullptr;
  if (composition_.target == c) composition_ = {};
  for (InputEvent& e : queue_) {
    if (e.control == c) e.control = nullptr;
  }
  if (marked_ == c) marked_ = nullptr;
  for (WaitingClick& w : after_handlers_) {
    if (w.control == c) w.control = nullptr;
  }
  if (c == main_form_) main_form_ = nullptr;
  if (main_form_ && main_form_->active_ == c) main_form_->active_ = nullptr;
}

void TApplication::QueuePointerMove() {
  // Input that happened before the pointer was set comes first.
  QueueWaitingInput();
  InputEvent move;
  move.kind = InputEvent::MouseMove;
  TPoint p = CurrentBackend().PointerPosition();
  move.x = p.X;
  move.y = p.Y;
  move.time = CurrentBackend().Ticks();
  queue_.push_back(move);
}

bool TApplication::PressMovesWindow(TPoint p) {
  if (terminated_) return false;
  TControl* target = capture_ ? capture_ : ControlAt(p);
  if (!target || !target->OnMoveTest) return false;
  const TPoint o = target->WindowOrigin();
  return target->OnMoveTest(p.X - o.X, p.Y - o.Y);
}

TControl* TApplication::ControlAt(TPoint p) {
  if (!main_form_) return nullptr;
  if (!PtInRect(main_form_->ClientRect(), p)) return nullptr;
  return main_form_->ControlAtPos(p);
}

void TApplication::SetMouseControl(TControl* c) {
  if (c == mouse_control_) return;
  TControl* old = mouse_control_;
  mouse_control_ = c;
  if (old) old->MouseLeave();
  if (c && c == mouse_control_) c->MouseEnter();
}

void TApplication::UpdateCursor() {
  if (!Screen || !HasBackend()) return;
  Backend& b = CurrentBackend();
  TCursor n = Screen->Cursor();
  if (n == crNone) {
    b.SetCursor(nullptr, false);
    return;
  }
  if (n == crDefault) {
    TControl* c = capture_ ? capture_ : ControlAt(b.PointerPosition());
    while (c && c->Cursor() == crDefault) c = c->Parent();
    n = c ? c->Cursor() : crDefault;
  }
  b.SetCursor(n == crDefault ? nullptr : Screen->Cursors(n), true);
}

namespace {
// Counts a handler as running for as long as it runs.
struct HandlerRuns {
  int& depth;
  explicit HandlerRuns(int& d) : depth(d) { ++depth; }
  ~HandlerRuns() { --depth; }
};
}  // namespace

void TApplication::AfterHandlers(TControl* control, std::function<void()> click) {
  if (dispatch_depth_ == 0) {
    if (Clickable(control)) click();
    return;
  }
  for (const WaitingClick& w : after_handlers_) {
    if (w.control == control) return;
  }
  after_handlers_.push_back({control, std::move(click)});
}

bool TApplication::Clickable(TControl* c) {
  if (!c || terminated_) return false;
  // The control a click at its middle reaches: nothing hidden or disabled,
  // and a panel over it takes the click.
  const TPoint o = c->WindowOrigin();
  return ControlAt({o.X + c->Width() / 2, o.Y + c->Height() / 2}) == c;
}

void TApplication::Dispatch(const InputEvent& ev) {
  {
    HandlerRuns runs(dispatch_depth_);
    DispatchEvent(ev);
  }
  if (dispatch_depth_ > 0) return;
  // The outermost handler has returned: the clicks that waited for it act
  // now, each as an outermost handler of its own, if their control could
  // be clicked now; the window may have changed meanwhile (a game started,
  // a panel opened over the control).
  while (!after_handlers_.empty() && !terminated_) {
    WaitingClick w = std::move(after_handlers_.front());
    after_handlers_.pop_front();
    if (!Clickable(w.control)) continue;
    HandlerRuns runs(dispatch_depth_);
    w.click();
  }
  if (terminated_) after_handlers_.clear();
}

void TApplication::DispatchEvent(const InputEvent& ev) {
  switch (ev.kind) {
    case InputEvent::MouseDown:
      composition_ = {};
      MouseEvent(ev);
      break;
    case InputEvent::MouseMove:
    case InputEvent::MouseUp: MouseEvent(ev); break;
    case InputEvent::Key:
      // A key or a press ends a composition: its text stays as it stands.
      composition_ = {};
      if (!HeldOff(ev)) KeyEvent(ev);
      break;
    case InputEvent::Text:
      if (!HeldOff(ev)) TextEvent(ev);
      break;
    case InputEvent::PadDown:
    case InputEvent::PadUp:
    case InputEvent::PadAxis: PadEvent(ev); break;
    case InputEvent::CloseRequest:
      if (main_form_) main_form_->Close();
      break;
    case InputEvent::Minimized: minimized_ = true; break;
    case InputEvent::Restored:
      if (minimized_) {
        minimized_ = false;
        if (OnRestore) OnRestore(this);
      }
      InvalidateWindow();
      break;
    case InputEvent::Activate:
      // As the reader was shown it last; a control that has gone since
      // does nothing.
      for (const AccessControl& c : access_) {
        if (c.id != ev.text || !c.act) continue;
        std::function<void()> act = c.act;  // acting changes the list
        act();
        break;
      }
      break;
    case InputEvent::Exposed:
      // The kept frame is the window as it stands: it is shown again, not
      // composed again.
      reshow_ = true;
      dirty_ = true;
      break;
  }
}

void TApplication::MouseEvent(const InputEvent& ev) {
  TPoint p{ev.x, ev.y};
  last_mouse_pos_ = p;
  TShiftState keys = ev.shift & (ssShift | ssCtrl | ssAlt);
  if (ev.kind == InputEvent::MouseDown) buttons_ |= ButtonBit(ev.button);
  TShiftState shift = keys | buttons_;
  // Input made during a blocking wait goes where the player aimed then,
  // if that control still shows and is enabled: one hidden or disabled
  // since (the stop button at the end of a game) takes nothing.
  TControl* target = capture_                 ? capture_
                     : !ev.control            ? ControlAt(p)
                     : ev.control->Operable() ? HeldTarget(ev.control, p)
                                              : nullptr;
  if (!capture_) SetMouseControl(target);
  if (!target) {
    if (ev.kind == InputEvent::MouseUp) buttons_ &= ~ButtonBit(ev.button);
    UpdateCursor();
    return;
  }
  TPoint o = target->WindowOrigin();
  int x = p.X - o.X, y = p.Y - o.Y;

  switch (ev.kind) {
    case InputEvent::MouseMove: target->MouseMove(shift, x, y); break;
    case InputEvent::MouseDown: {
      HideMark();
      bool dbl = false;
      if (ev.button == mbLeft) {
        dbl = !last_was_double_ && last_down_control_ == target && ev.time - last_down_time_ <= kDoubleClickMs &&
              std::abs(p.X - last_down_pos_.X) <= kDoubleClickDistance &&
              std::abs(p.Y - last_down_pos_.Y) <= kDoubleClickDistance;
        // A control without the double-click style gets plain presses.
        if (!(target->ControlStyle() & csDoubleClicks)) dbl = false;
        last_down_time_ = ev.time;
        last_down_pos_ = p;
        last_down_control_ = target;
        last_was_double_ = dbl;
        if (target->ControlStyle() & csCaptureMouse) capture_ = target;
        if (dbl) {
          if (target->ControlStyle() & csClickEvents) target->DblClick();
          target->MouseDown(mbLeft, shift | ssDouble, x, y);
        } else {
          if (target->ControlStyle() & csClickEvents) clicked_ = target;
          target->MouseDown(mbLeft, shift, x, y);
        }
      } else {
        target->MouseDown(ev.button, shift, x, y);
      }
      break;
    }
    case InputEvent::MouseUp: {
      buttons_ &= ~ButtonBit(ev.button);
      shift = keys | buttons_;
      if (ev.button == mbLeft) {
        capture_ = nullptr;
        if (clicked_ == target) {
          clicked_ = nullptr;
          if (PtInRect(target->ClientRect(), {x, y})) target->Click();
        }
      }
      target->MouseUp(ev.button, shift, x, y);
      if (!capture_) SetMouseControl(ev.control ? HeldTarget(ev.control, p) : ControlAt(p));
      break;
    }
    default: break;
  }
  UpdateCursor();
}

void TApplication::KeyEvent(const InputEvent& ev) {
  if (!main_form_) return;
  if (main_form_->KeyPreview() && main_form_->OnKeyDown) {
    int key = ev.key;
    main_form_->OnKeyDown(main_form_, key, ev.shift, ev.repeat);
    if (key == 0 || !main_form_) return;
  }
  char32_t c = 0;
  if (ev.key == VK_RETURN) c = 13;
  else if (ev.key == VK_ESCAPE) c = 27;
  else if (ev.key == VK_BACK) c = 8;
  if (c) {
    TextEvent(InputEvent{InputEvent::Text, 0, 0, mbLeft, 0, 0, U32ToUtf8(c), ev.time});
    return;
  }
  auto* focused = dynamic_cast<TWinControl*>(main_form_->ActiveControl());
  if (focused && focused->CanFocus()) focused->KeyDown(ev.key, ev.shift);
}

// A stick's axis points in a direction once it is pushed past half its
// way, and no more once it is back within a quarter: resting near a
// threshold does not press again and again.
constexpr int kStickOn = 16384;
constexpr int kStickOff = 8192;

void TApplication::PadEvent(const InputEvent& ev) {
  const std::pair<int, int> id{ev.device, ev.key};
  switch (ev.kind) {
    case InputEvent::PadDown:
      // No press acts while keys are held off (an end display runs).
      if (key_holds_ > 0) return;
      // A button held down acts once.
      if (!pad_held_.insert(id).second) return;
      PadPress(ev.key);
      break;
    case InputEvent::PadUp: pad_held_.erase(id); break;
    case InputEvent::PadAxis: {
      if (ev.key != PAD_AXIS_X && ev.key != PAD_AXIS_Y) return;
      int& dir = stick_[id];
      const int was = dir;
      if (ev.x >= kStickOn) dir = 1;
      else if (ev.x <= -kStickOn) dir = -1;
      else if (ev.x > -kStickOff && ev.x < kStickOff) dir = 0;
      if (dir == was || dir == 0) return;
      if (ev.key == PAD_AXIS_X) PadPress(dir > 0 ? PAD_RIGHT : PAD_LEFT);
      else PadPress(dir > 0 ? PAD_DOWN : PAD_UP);
      break;
    }
    default: break;
  }
}

void TApplication::PadPress(int button) {
  if (!main_form_) return;
  if (main_form_->OnPadDown && main_form_->OnPadDown(main_form_, button)) return;
  TCustomForm& form = *main_form_;
  const bool marked = mark_shown_ && Pressable(form, marked_);
  switch (button) {
    case PAD_LEFT:
    case PAD_UP:
    case PAD_RIGHT:
    case PAD_DOWN: {
      // The first press shows the mark on the first control; the next
      // ones walk the focus order, back by left and up.
      const int step = button == PAD_LEFT || button == PAD_UP ? -1 : 1;
      SetMarked(NextInFocusOrder(FocusOrderNow(), marked ? marked_ : nullptr, marked ? step : 1));
      break;
    }
    case kPadPress:
      if (marked) marked_->KeyClick();
      else SetMarked(NextInFocusOrder(FocusOrderNow(), nullptr, 1));
      break;
    default: break;
  }
}

std::vector<TControl*> TApplication::FocusOrderNow() {
  // The list as the window is now: the one handed to the backend may be
  // older than the last event.
  if (access_list_) return FocusOrder(*main_form_, access_list_());
  return FocusOrder(*main_form_);
}

void TApplication::SetMarked(TControl* c) {
  if (c == marked_ && mark_shown_ == (c != nullptr)) return;
  if (marked_ && mark_shown_) marked_->Invalidate();
  marked_ = c;
  mark_shown_ = c != nullptr;
  if (c) c->Invalidate();
}

void TApplication::HideMark() {
  if (!mark_shown_) return;
  mark_shown_ = false;
  if (marked_) marked_->Invalidate();
}

TWinControl* TApplication::TextTarget() const {
  if (!main_form_) return nullptr;
  auto* focused = dynamic_cast<TWinControl*>(main_form_->ActiveControl());
  return focused && focused->CanFocus() && focused->WantsChars() ? focused : nullptr;
}

void TApplication::TextEvent(const InputEvent& ev) {
  if (!main_form_) return;
  const std::u32string text = Utf8ToU32(ev.text);
  Composition& held = composition_;
  if (held.target && held.target != TextTarget()) held = {};
  // The text composed so far gives way from where the new text differs:
  // what the field took of the rest is erased, as Backspace erases it.
  std::size_t same = 0;
  if (held.target) {
    while (same < held.sent.size() && same < text.size() && held.sent[same] == text[same]) ++same;
    for (std::size_t i = held.sent.size(); i-- > same;) {
      char32_t back = 8;
      if (held.took[i]) held.target->KeyPress(back);
    }
    held.sent.resize(same);
    held.took.resize(same);
  }
  for (std::size_t i = same; i < text.size(); ++i) {
    if (TWinControl* focused = TextTarget()) {
      const std::size_t before = Utf8Length(focused->Text());
      char32_t key = text[i];
      focused->KeyPress(key);
      if (ev.composing) {
        held.target = focused;
        held.sent.push_back(text[i]);
        held.took.push_back(Utf8Length(focused->Text()) != before);
      }
    } else if (!ev.composing) {
      // Text still being composed is no shortcut: only what is finished is offered.
      OfferChar(text[i]);
    }
  }
  if (!ev.composing) held = {};
}

void TApplication::OfferChar(char32_t c) {
  // Offered to every control of the window in turn, until one takes it.
  std::vector<TControl*> stack{main_form_};
  std::vector<TControl*> order;
  while (!stack.empty()) {
    TControl* t = stack.back();
    stack.pop_back();
    order.push_back(t);
    if (auto* wc = dynamic_cast<TWinControl*>(t)) {
      for (auto it = wc->Controls().rbegin(); it != wc->Controls().rend(); ++it) stack.push_back(*it);
    }
  }
  for (TControl* t : order) {
    if (t->DialogChar(c)) return;
  }
}

// -------------------------------------------------------------------- TScreen

HCURSOR LoadCursor(const std::string& name) {
  auto res = FindResource(RT_CURSOR, name);
  if (!res) return nullptr;
  CursorImage img;
  if (!DecodeCur(res->data, res->size, img)) return nullptr;
  return CurrentBackend().CreateCursor(img);
}

void TScreen::SetCursors(TCursor index, HCURSOR cursor) {
  if (cursor) cursors_[index] = cursor;
  else cursors_.erase(index);
  if (Application) Application->UpdateCursor();
}

HCURSOR TScreen::Cursors(TCursor index) const {
  auto it = cursors_.find(index);
  return it == cursors_.end() ? nullptr : it->second;
}

void TScreen::SetCursor(TCursor c) {
  if (c == cursor_) return;
  cursor_ = c;
  if (Application) Application->UpdateCursor();
}
