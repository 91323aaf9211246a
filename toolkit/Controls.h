// Components and controls: ownership by creation order, parents and
// children, bounds, visibility, cursors, mouse and keyboard notifications.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "toolkit/Graphics.h"
#include "toolkit/Types.h"

class TObject {
 public:
  virtual ~TObject() = default;
};

using TNotifyEvent = std::function<void(TObject* Sender)>;
using TMouseEvent = std::function<void(TObject* Sender, TMouseButton Button, TShiftState Shift, int X, int Y)>;
using TMouseMoveEvent = std::function<void(TObject* Sender, TShiftState Shift, int X, int Y)>;
// The handler may replace the character; 0 swallows the key.
using TKeyPressEvent = std::function<void(TObject* Sender, char32_t& Key)>;

class TComponent : public TObject {
 public:
  explicit TComponent(TComponent* owner);
  ~TComponent() override;  // destroys the owned components, the last created first

  const std::string& Name() const { return name_; }
  void SetName(const std::string& name) { name_ = name; }
  int Tag() const { return tag_; }
  void SetTag(int tag) { tag_ = tag; }

  TComponent* Owner() const { return owner_; }
  int ComponentCount() const { return static_cast<int>(components_.size()); }
  TComponent* Components(int index) const { return components_[index]; }
  // By name, without regard to case; nullptr when there is none.
  TComponent* FindComponent(const std::string& name) const;

  // While a layout is being read into the component.
  bool Loading() const { return loading_; }
  void SetLoading() { loading_ = true; }
  // The layout has been read: clears the loading state.
  virtual void Loaded();

 private:
  TComponent* owner_;
  std::vector<TComponent*> components_;
  std::string name_;
  int tag_ = 0;
  bool loading_ = false;
};

class TWinControl;
class TCustomForm;

// Control styles.
constexpr unsigned csCaptureMouse = 1;  // the mouse is captured from press to release
constexpr unsigned csClickEvents = 2;   // a release over the control raises Click
constexpr unsigned csOpaque = 4;        // the control paints all of itself
constexpr unsigned csDoubleClicks = 8;  // the second click of a double click is a DblClick

enum TAlign { alNone, alClient };

class TControl : public TComponent {
 public:
  explicit TControl(TComponent* owner);
  ~TControl() override;

  // Windowed controls lie above every graphic control of the same parent.
  virtual bool IsWindowed() const { return false; }

  TWinControl* Parent() const { return parent_; }
  // Places the control above the new parent's existing children.
  virtual void SetParent(TWinControl* parent);
  TCustomForm* ParentForm() const;

  int Left() const { return left_; }
  int Top() const { return top_; }
  int Width() const { return width_; }
  int Height() const { return height_; }
  void SetLeft(int v) { SetBounds(v, top_, width_, height_); }
  void SetTop(int v) { SetBounds(left_, v, width_, height_); }
  void SetWidth(int v) { SetBounds(left_, top_, v, height_); }
  void SetHeight(int v) { SetBounds(left_, top_, width_, v); }
  virtual void SetBounds(int left, int top, int width, int height);
  TRect BoundsRect() const { return Bounds(left_, top_, width_, height_); }
  TRect ClientRect() const { return Rect(0, 0, width_, height_); }
  // The client origin in window coordinates.
  TPoint WindowOrigin() const;
  TAlign Align() const { return align_; }
  void SetAlign(TAlign align);

  bool Visible() const { return visible_; }
  void SetVisible(bool visible);
  void Show() { SetVisible(true); }
  void Hide() { SetVisible(false); }
  // Visible, and every parent up to the form too.
  bool Showing() const;
  bool Enabled() const { return enabled_; }
  // Shows and is enabled, and every parent up to the form too: input can
  // act on it.
  bool Operable() const;
  virtual void SetEnabled(bool enabled);

  TCursor Cursor() const { return cursor_; }
  void SetCursor(TCursor cursor);

  const std::string& Caption() const { return caption_; }
  void SetCaption(const std::string& caption);
  const std::string& Text() const { return caption_; }
  void SetText(const std::string& text) { SetCaption(text); }

  // Font and colour follow the parent's until set.
  TFont* Font() { return &font_; }
  const TFont* Font() const { return &font_; }
  bool ParentFont() const { return parent_font_; }
  void SetParentFont(bool on);
  TColor Color() const { return color_; }
  void SetColor(TColor color);
  bool ParentColor() const { return parent_color_; }
  void SetParentColor(bool on);

  unsigned ControlStyle() const { return style_; }
  void SetControlStyle(unsigned style) { style_ = style; }

  // Painting happens at the next processing of messages; Repaint paints
  // the window at once.
  void Invalidate();
  void Repaint();
  void Update() { Repaint(); }

  // Events.
  TMouseEvent OnMouseDown;
  TMouseEvent OnMouseUp;
  TMouseMoveEvent OnMouseMove;
  TNotifyEvent OnClick;
  TNotifyEvent OnDblClick;
  // Whether a left press at X, Y (relative to the control) moves the
  // window, as its mouse-down handler decides: a desktop that moves
  // windows by itself asks it before the press reaches the window.
  std::function<bool(int X, int Y)> OnMoveTest;

  // Notifications; the defaults raise the events.
  virtual void MouseDown(TMouseButton button, TShiftState shift, int x, int y);
  virtual void MouseMove(TShiftState shift, int x, int y);
  virtual void MouseUp(TMouseButton button, TShiftState shift, int x, int y);
  virtual void Click();
  virtual void DblClick();
  // A press of the control by a key or a controller's button, as a click
  // of the mouse presses it.
  virtual void KeyClick() { Click(); }
  // The pointer came over the control / left it (not while the mouse is
  // captured: then when it is released).
  virtual void MouseEnter() {}
  virtual void MouseLeave() {}
  // A typed character offered as an accelerator; true when taken.
  virtual bool DialogChar(char32_t) { return false; }
  // After a change of the font / the caption / the size.
  virtual void FontChanged() {}
  virtual void TextChanged() {}
  virtual void Resize() {}

  // Paints the control on a canvas whose origin is the control's top-left
  // corner and whose clip is the control's visible part.
  virtual void PaintControl(TCanvas&) {}
  // Called by the window's painting with the surface of the control; the
  // default paints through PaintControl on a canvas over that surface.
  virtual void PaintSurface(const TSurface& surface);
  // Whether painting sets every pixel of r (the control's coordinates,
  // inside its bounds), so that nothing below it need be painted there.
  virtual bool PaintsWhole(const TRect& r) const {
    (void)r;
    return false;
  }

 protected:
  // Lets a control handle a change of its size (the base stores it).
  void StoreBounds(int left, int top, int width, int height);
  void ParentFontChanged();
  void ParentColorChanged();
  friend class TWinControl;

 private:
  TWinControl* parent_ = nullptr;
  int left_ = 0, top_ = 0, width_ = 0, height_ = 0;
  TAlign align_ = alNone;
  bool visible_ = true;
  bool enabled_ = true;
  TCursor cursor_ = crDefault;
  std::string caption_;
  TFont font_;
  bool parent_font_ = true;
  TColor color_ = clWindow;
  bool parent_color_ = true;
  unsigned style_ = csCaptureMouse | csClickEvents | csDoubleClicks;
  bool font_updating_ = false;
};

class TGraphicControl : public TControl {
 public:
  using TControl::TControl;
};

class TWinControl : public TControl {
 public:
  explicit TWinControl(TComponent* owner);
  ~TWinControl() override;
  bool IsWindowed() const override { return true; }

  // Children in stacking order, the lowest first.
  const std::vector<TControl*>& Controls() const { return controls_; }
  int ControlCount() const { return static_cast<int>(controls_.size()); }

  // Keyboard focus.
  virtual bool CanFocus() const;
  void SetFocus();
  bool Focused() const;
  // Whether the control takes typed characters itself when focused.
  virtual bool WantsChars() const { return false; }
  TKeyPressEvent OnKeyPress;
  // A typed character for the focused control: raises OnKeyPress.
  virtual void KeyPress(char32_t& key);
  // A key that is not text (arrows, Delete, Ctrl+V).
  virtual void KeyDown(int key, TShiftState shift) {
    (void)key;
    (void)shift;
  }

  // The topmost visible, enabled control at a point of the client area
  // (this control when no child is there).
  TControl* ControlAtPos(TPoint p);

  void SetBounds(int left, int top, int width, int height) override;

 private:
  friend class TControl;
  void InsertControl(TControl* c);
  void RemoveControl(TControl* c);
  void AlignControls();
  std::vector<TControl*> controls_;
};

// A windowed control that paints itself on its own canvas.
class TCustomControl : public TWinControl {
 public:
  explicit TCustomControl(TComponent* owner);
  ~TCustomControl() override;
  TCanvas* Canvas() { return canvas_.get(); }
  // Paints through Paint() on the control's own canvas.
  void PaintSurface(const TSurface& surface) override;

 protected:
  virtual void Paint() {}

 private:
  std::unique_ptr<TCanvas> canvas_;
};
