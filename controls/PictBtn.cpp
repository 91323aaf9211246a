#include "controls/PictBtn.h"

#include "base/SysUtils.h"

namespace {

// The smallest size of a control without pictures.
constexpr int kBlankMinWidth = 20;
constexpr int kBlankMinHeight = 10;

// Our colours are plain 0x00BBGGRR values: there are no system colours to
// resolve, so a colour is its own RGB value.
TColor ColorToRGB(TColor c) { return c; }

}  // namespace

TPictBtn::TPictBtn(TComponent* owner) : TCustomControl(owner) {
  SetControlStyle(csCaptureMouse | csClickEvents | csOpaque);
  SetWidth(70);
  SetHeight(20);
  Flags = DT_SINGLELINE;
  FBo = std::make_unique<TBitmap>();
  FBu = std::make_unique<TBitmap>();
  FCaptLeft = -1000;
  FCaptTop = -1000;
  FGlyph = pbOne;
  SetKeyColor(clWhite);
  FAccel = true;
  FNot = clGray;
  FMove = true;
  FZ = false;
  FGrup = 0;
  FG = 1;
}

TPictBtn::~TPictBtn() {
  FBu.reset();
  FBo.reset();
}

// --- Properties.

void TPictBtn::SetCaptionLeft(int value) {
  if (value == FCaptLeft) return;
  FCaptLeft = value;
  LayoutCaption();
}

void TPictBtn::SetCaptionTop(int value) {
  if (value == FCaptTop) return;
  FCaptTop = value;
  LayoutCaption();
}

void TPictBtn::SetShowAccelChar(bool value) {
  if (value == FAccel) return;
  FAccel = value;
  Flags = value ? DT_SINGLELINE : DT_SINGLELINE | DT_NOPREFIX;
  LayoutCaption();
}

void TPictBtn::SetTransparency(bool value) {
  if (value == FTrans) return;
  FTrans = value;
  // Without csOpaque the layer fills the control with Color before Paint,
  // which is what shows through the key-colour pixels.
  if (value) SetControlStyle(ControlStyle() & ~csOpaque);
  else SetControlStyle(ControlStyle() | csOpaque);
  Invalidate();
}

void TPictBtn::SetPictType(TPicts value) {
  if (value == FGlyph) return;
  FGlyph = value;
  switch (value) {
    case pbOne: FG = 1; break;
    case pbOver:
    case pbNotEnabled: FG = 2; break;
    case pbAll: FG = 3; break;
  }
  Resize();
}

void TPictBtn::SetDisabledFont(TColor value) {
  value = ColorToRGB(value);
  if (value == FNot) return;
  FNot = value;
  if (!Enabled()) Invalidate();
}

void TPictBtn::SetPictDown(const TBitmap* value) {
  if (value != FBu.get()) FBu->Assign(value);
  Resize();
}

void TPictBtn::SetPictUp(const TBitmap* value) {
  if (value != FBo.get()) FBo->Assign(value);
  Resize();
}

void TPictBtn::ReadStored(const TPictBtnStored& s) {
  SetCaptionLeft(s.CaptionLeft);
  SetCaptionTop(s.CaptionTop);
  SetShowAccelChar(s.ShowAccelChar);
  SetTransparency(s.Transparency);
  SetPictType(s.PictType);
  SetDisabledFont(s.DisabledFont);
  SetCaptionMove(s.CaptionMove);
  SetAllowUp(s.AllowUp);
  SetDown(s.Down);
  SetSnap(s.Snap);
  SetPictDown(s.PictDown);
  SetPictUp(s.PictUp);
  SetGroup(s.Group);
}

// --- Down, Snap and Group.

void TPictBtn::SetDown(bool value) {
  if (value == FDown) return;
  ApplyDown(value);
  if (value && FGrup > 0) ReleaseGroup();
}

void TPictBtn::ApplyDown(bool value) {
  FDown = value;
  if (FRast) FZ = FDown;
  Repaint();
}

void TPictBtn::ChangeDown(bool value) {
  if (value != FDown) ApplyDown(value);
}

// The group is formed through the owner, not the parent, so buttons on
// different panels of one form are members of one group.
void TPictBtn::ReleaseGroup() {
  if (FGrup == 0) return;
  TComponent* owner = Owner();
  if (!owner) return;
  for (int i = 0; i < owner->ComponentCount(); ++i) {
    auto* other = dynamic_cast<TPictBtn*>(owner->Components(i));
    if (other && other != this && other->FGrup == FGrup) other->ChangeDown(false);
  }
}

void TPictBtn::SetSnap(bool value) {
  if (value == FRast) return;
  FRast = value;
  if (!value) {
    // Stored directly: no group walk and no repaint at once.
    FGrup = 0;
    FZ = false;
    FDown = false;
  }
  Invalidate();
}

void TPictBtn::SetGroup(std::uint8_t value) {
  if (value == FGrup) return;
  FGrup = value;
  // A group member latches; leaving the group (0) keeps it latching.
  if (value > 0) FRast = true;
  if (FDown) ReleaseGroup();
}

// --- Size, frames and key colour.

TColor TPictBtn::PixelAt(int x, int y) const {
  // The whole bitmap is read, so a point inside the control lies in frame
  // 0; a point outside the bitmap reads as clInvalid, which equals no key
  // colour.
  if (!FBo->Empty()) return FBo->Pixel(x, y);
  if (!FBu->Empty()) return FBu->Pixel(x, y);
  return clWhite;
}

bool TPictBtn::IsOpaqueAt(int x, int y) const { return !(FTrans && PixelAt(x, y) == FTc); }

void TPictBtn::SetKeyColor(TColor color) { FTc = ColorToRGB(color); }

void TPictBtn::Resize() {
  // The constructor's own size arrives before the pictures exist; that
  // size already meets what this would restore.
  if (!FBo || !FBu) return;
  if (!FBo->Empty()) {
    FitToPicture(FBo.get());
    return;
  }
  if (!FBu->Empty()) {
    FitToPicture(FBu.get());
    return;
  }
  if (Width() < kBlankMinWidth) SetWidth(kBlankMinWidth);
  if (Height() < kBlankMinHeight) SetHeight(kBlankMinHeight);
  SetKeyColor(clWhite);
  LayoutCaption();
  SelectFrame();
}

// Each change of size below comes back through Resize once more, which
// then finds the size right.
void TPictBtn::FitToPicture(const TBitmap* picture) {
  SetWidth(picture->Width() / FG);
  SetHeight(picture->Height());
  SetKeyColor(PixelAt(0, 0));
  LayoutCaption();
  SelectFrame();
}

void TPictBtn::SelectFrame() {
  const bool enabled = Enabled();
  switch (FGlyph) {
    case pbOne: Fleft = 0; break;
    case pbOver: Fleft = enabled && FDrin ? Width() : 0; break;
    case pbNotEnabled: Fleft = enabled ? 0 : Width(); break;
    case pbAll: Fleft = !enabled ? 2 * Width() : FDrin ? Width() : 0; break;
  }
  Invalidate();
}

void TPictBtn::SetEnabled(bool enabled) {
  TCustomControl::SetEnabled(enabled);
  SelectFrame();
}

// --- Painting.

void TPictBtn::Paint() {
  TBitmap* picture = nullptr;
  if (FDown) picture = !FBu->Empty() ? FBu.get() : !FBo->Empty() ? FBo.get() : nullptr;
  else picture = !FBo->Empty() ? FBo.get() : !FBu->Empty() ? FBu.get() : nullptr;
  if (picture) DrawPict(picture);
  else FillBlank();
  if (!Caption().empty()) DrawCaption(FRect);
}

// Both pictures are drawn with the up picture's key colour and at the
// same frame offset.
void TPictBtn::DrawPict(TBitmap* picture) {
  picture->SetTransparentColor(PixelAt(0, 0));
  picture->SetTransparent(FTrans);
  Canvas()->Draw(-Fleft, 0, picture);
}

void TPictBtn::FillBlank() {
  TCanvas* c = Canvas();
  c->Brush.Style = bsSolid;
  c->Brush.Color = FTrans ? Color() : clWhite;
  c->FillRect(c->ClipRect());
}

void TPictBtn::DrawCaption(TRect rect) {
  TCanvas* c = Canvas();
  c->SetBkMode(TRANSPARENT);
  if (Enabled()) {
    c->Font.SetColor(Font()->Color());
    if (FDown && FMove) OffsetRect(rect, 1, 1);
  } else {
    c->Font.SetColor(FNot);
  }
  c->DrawText(Caption(), rect, Flags);
}

// --- Caption, font and text.

void TPictBtn::LayoutCaption() {
  std::u32string text = Utf8ToU32(Caption());
  const std::size_t amp = text.find(U'&');
  Fp = amp == std::u32string::npos ? 0 : static_cast<int>(amp) + 1;

  std::string measured = Caption();
  if (FAccel) {
    // A lone "&" would draw nothing; with a blank after it the prefix
    // underlines the blank. Changing the caption lays it out again.
    if (Caption() == "&") SetCaption("& ");
    if (Fp > 0) {
      text = Utf8ToU32(Caption());
      text.erase(static_cast<std::size_t>(Fp) - 1, 1);
      measured = U32ToUtf8(text);
    } else {
      measured = Caption();
    }
  }
  FTs = Canvas()->TextExtent(measured);

  // C++ division truncates toward zero, as the centring needs.
  const int x = FCaptLeft < -FTs.cx ? (Width() - FTs.cx) / 2 : FCaptLeft;
  const int y = FCaptTop < -FTs.cy ? (Height() - FTs.cy) / 2 : FCaptTop;
  FTs = {x, y};
  FRect = Rect(x, y, x + Width(), y + Height());
  Invalidate();
}

void TPictBtn::TakeFont() { Canvas()->Font.Assign(*Font()); }

void TPictBtn::FontChanged() {
  if (Loading()) return;
  TakeFont();
  LayoutCaption();
}

void TPictBtn::TextChanged() { LayoutCaption(); }

// Getting a parent is when the control's window comes to exist, and the
// window's font arrives with it.
void TPictBtn::SetParent(TWinControl* parent) {
  TCustomControl::SetParent(parent);
  if (parent) FontChanged();
}

void TPictBtn::Loaded() {
  TCustomControl::Loaded();
  TakeFont();
  Resize();
}

// --- Hover.

void TPictBtn::SetHover(bool value) {
  FDrin = value;
  SelectFrame();
}

void TPictBtn::MouseMove(TShiftState shift, int x, int y) {
  if (!Enabled()) return;
  // Both upper bounds belong to the control here, so a pointer one pixel
  // below or right of it still hovers (deliberate: a pointer resting on
  // the button's edge keeps its hover picture).
  const bool inside = 0 <= x && x <= Width() && 0 <= y && y <= Height();
  if (!inside) {
    if (FDrin) SetHover(false);
  } else if (NoPictures()) {
    if (!FDrin) SetHover(true);
    TCustomControl::MouseMove(shift, x, y);
    return;
  } else {
    const bool hover = PixelAt(x, y) != FTc || !FTrans;
    if (hover != FDrin) SetHover(hover);
  }
  if (FDrin) TCustomControl::MouseMove(shift, x, y);
}

void TPictBtn::MouseLeave() {
  if (FDrin) {
    FDrin = false;
    SelectFrame();
  }
  TCustomControl::MouseLeave();
}

// --- Press, release and click.

void TPictBtn::MouseDown(TMouseButton button, TShiftState shift, int x, int y) {
  const bool accepted = NoPictures() || (button == mbLeft && IsOpaqueAt(x, y) && Enabled());
  if (!accepted) return;
  SetDown(true);
  Repaint();
  TCustomControl::MouseDown(button, shift, x, y);
}

void TPictBtn::MouseUp(TMouseButton button, TShiftState shift, int x, int y) {
  const bool accepted = NoPictures() || (button == mbLeft && (FDrin || !FRast) && FDown && Enabled() &&
                                         IsOpaqueAt(x, y) && (FGrup == 0 || FDesp));
  if (!accepted) return;
  SetDown(FZ);
  if (FRast) FZ = !FZ;
  Repaint();
  FYes = FDrin;
  Click();
  TCustomControl::MouseUp(button, shift, x, y);
}

// The layer's own click detection calls this before MouseUp and finds no
// click armed; only an accepted release while hovering, or the
// accelerator, arms it.
void TPictBtn::Click() {
  struct Disarm {
    bool& armed;
    ~Disarm() { armed = false; }
  };
  // Disarmed even when the handler fails, so that a failed handler leaves
  // no click armed for the next release.
  Disarm disarm{FYes};
  if (FYes) TCustomControl::Click();
}

// A press by a controller's button arms the click as the accelerator does.
void TPictBtn::KeyClick() {
  if (!Enabled()) return;
  FYes = true;
  Click();
}

// --- Accelerator.

bool TPictBtn::DialogChar(char32_t key) {
  if (!Enabled() || !FAccel || Fp == 0) return false;
  const std::u32string text = Utf8ToU32(Caption());
  const std::size_t next = static_cast<std::size_t>(Fp);  // the character after the "&"
  const char32_t accel = next < text.size() ? text[next] : U'\0';
  if (UpperChar(key) != UpperChar(accel)) return false;
  try {
    SetFocus();
  } catch (const Exception&) {
    // A control that cannot take the focus drops the accelerator silently.
    return false;
  }
  FYes = true;
  Click();
  return true;
}
