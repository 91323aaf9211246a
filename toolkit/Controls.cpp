#include "toolkit/Controls.h"

#include <algorithm>
#include <cctype>

#include "toolkit/Forms.h"
#include "base/SysUtils.h"

namespace {
bool SameText(const std::string& a, const std::string& b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i]))) return false;
  }
  return true;
}
}  // namespace

// ---------------------------------------------------------------- TComponent

TComponent::TComponent(TComponent* owner) : owner_(owner) {
  if (owner_) owner_->components_.push_back(this);
}

TComponent::~TComponent() {
  // The last created goes first; each removes itself from our list.
  while (!components_.empty()) delete components_.back();
  if (owner_) {
    auto& list = owner_->components_;
    list.erase(std::remove(list.begin(), list.end(), this), list.end());
  }
}

TComponent* TComponent::FindComponent(const std::string& name) const {
  if (name.empty()) return nullptr;
  for (TComponent* c : components_) {
    if (SameText(c->Name(), name)) return c;
  }
  return nullptr;
}

void TComponent::Loaded() { loading_ = false; }

// ------------------------------------------------------------------ TControl

TControl::TControl(TComponent* owner) : TComponent(owner) {
  font_.OnChange = [this] {
    if (!font_updating_) parent_font_ = false;
    FontChanged();
    Invalidate();
  };
}

TControl::~TControl() {
  if (Application) Application->ControlDestroyed(this);
  if (parent_) {
    Invalidate();
    parent_->RemoveControl(this);
    parent_ = nullptr;
  }
}

void TControl::SetParent(TWinControl* parent) {
  if (parent == parent_) return;
  if (parent_) {
    Invalidate();
    parent_->RemoveControl(this);
  }
  parent_ = parent;
  if (parent_) {
    parent_->InsertControl(this);
    ParentFontChanged();
    ParentColorChanged();
    if (align_ == alClient) parent_->AlignControls();
    Invalidate();
  }
}

TCustomForm* TControl::ParentForm() const {
  const TControl* c = this;
  while (c->parent_) c = c->parent_;
  return dynamic_cast<TCustomForm*>(const_cast<TControl*>(c));
}

void TControl::StoreBounds(int left, int top, int width, int height) {
  left_ = left;
  top_ = top;
  width_ = width;
  height_ = height;
}

void TControl::SetBounds(int left, int top, int width, int height) {
  if (width < 0) width = 0;
  if (height < 0) height = 0;
  if (left == left_ && top == top_ && width == width_ && height == height_) return;
  Invalidate();
  bool resized = width != width_ || height != height_;
  StoreBounds(left, top, width, height);
  Invalidate();
  if (resized && !Loading()) Resize();
}

TPoint TControl::WindowOrigin() const {
  TPoint p{0, 0};
  for (const TControl* c = this; c->parent_; c = c->parent_) {
    p.X += c->left_;
    p.Y += c->top_;
  }
  return p;
}

void TControl::SetAlign(TAlign align) {
  align_ = align;
  if (parent_ && align_ == alClient) parent_->AlignControls();
}

void TControl::SetVisible(bool visible) {
  if (visible == visible_) return;
  visible_ = visible;
  if (!visible_ && Application && Application->CaptureControl() == this) Application->ReleaseCapture();
  if (!visible_ && Application) {
    if (auto* wc = dynamic_cast<TWinControl*>(this)) {
      TCustomForm* form = ParentForm();
      if (form && form->ActiveControl() && form != this) {
        for (const TControl* c = form->ActiveControl(); c; c = c->Parent()) {
          if (c == wc) {
            form->SetActiveControl(nullptr);
            break;
          }
        }
      }
    }
  }
  // Showing or hiding changes the control's own place only.
  if (Application && parent_ && parent_->Showing())
    Application->InvalidateRect(Bounds(WindowOrigin().X, WindowOrigin().Y, width_, height_));
}

bool TControl::Showing() const {
  for (const TControl* c = this; c; c = c->parent_) {
    if (!c->visible_) return false;
  }
  return true;
}

bool TControl::Operable() const {
  for (const TControl* c = this; c; c = c->parent_) {
    if (!c->visible_ || !c->enabled_) return false;
  }
  return true;
}

void TControl::SetEnabled(bool enabled) {
  if (enabled == enabled_) return;
  enabled_ = enabled;
  if (!enabled_ && Application && Application->CaptureControl() == this) Application->ReleaseCapture();
  Invalidate();
}

void TControl::SetCursor(TCursor cursor) {
  if (cursor == cursor_) return;
  cursor_ = cursor;
  if (Application) Application->UpdateCursor();
}

void TControl::SetCaption(const std::string& caption) {
  if (caption == caption_) return;
  caption_ = caption;
  TextChanged();
  Invalidate();
}

void TControl::SetParentFont(bool on) {
  parent_font_ = on;
  if (on) ParentFontChanged();
}

void TControl::ParentFontChanged() {
  if (parent_font_ && parent_) {
    font_updating_ = true;
    font_.Assign(*parent_->Font());
    font_updating_ = false;
  }
  if (auto* wc = dynamic_cast<TWinControl*>(this)) {
    for (TControl* c : wc->Controls()) c->ParentFontChanged();
  }
}

void TControl::SetColor(TColor color) {
  parent_color_ = false;
  if (color == color_) return;
  color_ = color;
  Invalidate();
  if (auto* wc = dynamic_cast<TWinControl*>(this)) {
    for (TControl* c : wc->Controls()) c->ParentColorChanged();
  }
}

void TControl::SetParentColor(bool on) {
  parent_color_ = on;
  if (on) ParentColorChanged();
}

void TControl::ParentColorChanged() {
  if (parent_color_ && parent_ && color_ != parent_->color_) {
    color_ = parent_->color_;
    Invalidate();
  }
  if (auto* wc = dynamic_cast<TWinControl*>(this)) {
    for (TControl* c : wc->Controls()) c->ParentColorChanged();
  }
}

void TControl::Invalidate() {
  if (Application && Showing()) {
    TPoint o = WindowOrigin();
    Application->InvalidateRect(Bounds(o.X, o.Y, width_, height_));
  }
}

void TControl::Repaint() {
  if (Application) {
    Invalidate();
    Application->PaintNow();
  }
}

void TControl::MouseDown(TMouseButton button, TShiftState shift, int x, int y) {
  if (OnMouseDown) OnMouseDown(this, button, shift, x, y);
}

void TControl::MouseMove(TShiftState shift, int x, int y) {
  if (OnMouseMove) OnMouseMove(this, shift, x, y);
}

void TControl::MouseUp(TMouseButton button, TShiftState shift, int x, int y) {
  if (OnMouseUp) OnMouseUp(this, button, shift, x, y);
}

void TControl::Click() {
  if (OnClick) OnClick(this);
}

void TControl::DblClick() {
  if (OnDblClick) OnDblClick(this);
}

void TControl::PaintSurface(const TSurface& surface) {
  TCanvas canvas;
  canvas.SetSurface(surface);
  canvas.Font = font_;
  canvas.Font.OnChange = nullptr;
  PaintControl(canvas);
}

// --------------------------------------------------------------- TWinControl

TWinControl::TWinControl(TComponent* owner) : TControl(owner) {}

TWinControl::~TWinControl() {
  // Children that are owned elsewhere outlive us: detach them.
  while (!controls_.empty()) {
    TControl* c = controls_.back();
    controls_.pop_back();
    c->parent_ = nullptr;
  }
}

void TWinControl::InsertControl(TControl* c) { controls_.push_back(c); }

void TWinControl::RemoveControl(TControl* c) {
  controls_.erase(std::remove(controls_.begin(), controls_.end(), c), controls_.end());
}

void TWinControl::AlignControls() {
  for (TControl* c : controls_) {
    if (c->Align() == alClient) c->SetBounds(0, 0, Width(), Height());
  }
}

void TWinControl::SetBounds(int left, int top, int width, int height) {
  bool resized = width != Width() || height != Height();
  TControl::SetBounds(left, top, width, height);
  if (resized) AlignControls();
}

bool TWinControl::CanFocus() const { return Operable(); }

void TWinControl::SetFocus() {
  TCustomForm* form = ParentForm();
  if (!form || !CanFocus()) throw Exception("Cannot focus a disabled or invisible window");
  if (form != this) form->SetActiveControl(this);
}

bool TWinControl::Focused() const {
  TCustomForm* form = ParentForm();
  return form && form->ActiveControl() == this;
}

void TWinControl::KeyPress(char32_t& key) {
  if (OnKeyPress) OnKeyPress(this, key);
}

TControl* TWinControl::ControlAtPos(TPoint p) {
  for (auto it = controls_.rbegin(); it != controls_.rend(); ++it) {
    TControl* c = *it;
    if (c->IsWindowed() && c->Visible() && c->Enabled() && PtInRect(c->BoundsRect(), p))
      return static_cast<TWinControl*>(c)->ControlAtPos({p.X - c->Left(), p.Y - c->Top()});
  }
  for (auto it = controls_.rbegin(); it != controls_.rend(); ++it) {
    TControl* c = *it;
    if (!c->IsWindowed() && c->Visible() && c->Enabled() && PtInRect(c->BoundsRect(), p)) return c;
  }
  return this;
}

// ------------------------------------------------------------ TCustomControl

TCustomControl::TCustomControl(TComponent* owner) : TWinControl(owner), canvas_(std::make_unique<TCanvas>()) {}

TCustomControl::~TCustomControl() = default;

void TCustomControl::PaintSurface(const TSurface& surface) {
  canvas_->SetSurface(surface);
  Paint();
  canvas_->ClearSurface();
}
