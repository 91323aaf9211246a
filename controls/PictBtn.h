// TPictBtn: a push button that draws itself from two bitmaps, the up
// picture for the released state and the down picture for the pressed
// state, plus an optional caption. A picture holds one, two or three
// equally wide frames side by side (normal, hover, disabled); PictType
// says which. With Transparency on, pixels of the key colour (the colour
// of the up picture's top-left pixel) are see-through and do not react to
// the mouse, so an irregular button reacts only on its visible part.
// Beyond the plain push button it can latch (Snap) and work in radio
// groups formed through its owner (Group, AllowUp).
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "toolkit/Controls.h"
#include "toolkit/Graphics.h"
#include "toolkit/Types.h"

// The picture layout: which frames a picture holds.
enum TPicts : std::uint8_t {
  pbOne,         // one frame for every state
  pbOver,        // normal (also when disabled), hover
  pbNotEnabled,  // enabled (with or without hover), disabled
  pbAll,         // normal, hover, disabled
};

// The thirteen own properties in the order a window layout stores them
// and sets them when it is read (see TPictBtn::ReadStored).
struct TPictBtnStored {
  int CaptionLeft = -1000;
  int CaptionTop = -1000;
  bool ShowAccelChar = true;
  bool Transparency = false;
  TPicts PictType = pbOne;
  TColor DisabledFont = clGray;
  bool CaptionMove = true;
  bool AllowUp = false;
  bool Down = false;
  bool Snap = false;
  const TBitmap* PictDown = nullptr;  // nullptr: an empty picture
  const TBitmap* PictUp = nullptr;
  std::uint8_t Group = 0;
};

class TPictBtn : public TCustomControl {
 public:
  explicit TPictBtn(TComponent* owner);
  ~TPictBtn() override;

  // --- Own properties, in declaration order.
  int CaptionLeft() const { return FCaptLeft; }
  void SetCaptionLeft(int value);
  int CaptionTop() const { return FCaptTop; }
  void SetCaptionTop(int value);
  bool ShowAccelChar() const { return FAccel; }
  void SetShowAccelChar(bool value);
  bool Transparency() const { return FTrans; }
  void SetTransparency(bool value);
  TPicts PictType() const { return FGlyph; }
  void SetPictType(TPicts value);
  TColor DisabledFont() const { return FNot; }
  void SetDisabledFont(TColor value);
  bool CaptionMove() const { return FMove; }
  void SetCaptionMove(bool value) { FMove = value; }
  bool AllowUp() const { return FDesp; }
  void SetAllowUp(bool value) { FDesp = value; }
  bool Down() const { return FDown; }
  void SetDown(bool value);
  bool Snap() const { return FRast; }
  void SetSnap(bool value);
  // Reading gives the control's own bitmap; writing copies the content
  // (nullptr empties the picture) and fits the control to it.
  TBitmap* PictDown() const { return FBu.get(); }
  void SetPictDown(const TBitmap* value);
  TBitmap* PictUp() const { return FBo.get(); }
  void SetPictUp(const TBitmap* value);
  std::uint8_t Group() const { return FGrup; }
  void SetGroup(std::uint8_t value);

  // Sets the thirteen own properties through their writers in declaration
  // order, as reading a window layout does; so a stored Group above 0
  // turns Snap on even when the stored Snap is off.
  void ReadStored(const TPictBtnStored& stored);

  // --- Read-only state, for the window and for tests.
  int FrameOffset() const { return Fleft; }  // 0, Width or 2 x Width
  int FrameCount() const { return FG; }      // frames per picture
  bool Hover() const { return FDrin; }       // over an opaque point
  TColor KeyColor() const { return FTc; }
  int AccelPos() const { return Fp; }  // 1-based "&" position, 0: none
  TPoint CaptionPos() const { return {FTs.cx, FTs.cy}; }
  TRect CaptionRect() const { return FRect; }
  unsigned TextFlags() const { return Flags; }
  bool NextDown() const { return FZ; }  // Down after the next accepted release

  // --- Notifications of the layer.
  void SetEnabled(bool enabled) override;
  void SetParent(TWinControl* parent) override;
  void Loaded() override;
  void MouseDown(TMouseButton button, TShiftState shift, int x, int y) override;
  void MouseMove(TShiftState shift, int x, int y) override;
  void MouseUp(TMouseButton button, TShiftState shift, int x, int y) override;
  void Click() override;
  void KeyClick() override;
  void MouseLeave() override;
  bool DialogChar(char32_t key) override;
  void FontChanged() override;
  void TextChanged() override;
  void Resize() override;

 protected:
  void Paint() override;

 private:
  TColor PixelAt(int x, int y) const;
  bool IsOpaqueAt(int x, int y) const;
  bool NoPictures() const { return FBo->Empty() && FBu->Empty(); }
  void SetKeyColor(TColor color);
  void FitToPicture(const TBitmap* picture);
  void SelectFrame();
  void DrawPict(TBitmap* picture);
  void FillBlank();
  void DrawCaption(TRect rect);
  void SetHover(bool value);
  void ApplyDown(bool value);
  void ChangeDown(bool value);
  void ReleaseGroup();
  void LayoutCaption();
  void TakeFont();

  bool FAccel = false;
  bool FDown = false;
  bool FTrans = false;
  bool FRast = false;
  bool FZ = false;
  bool FDrin = false;
  bool FDesp = false;
  bool FYes = false;
  bool FMove = false;
  int Fleft = 0;
  int FG = 0;
  int Fp = 0;
  int FCaptLeft = 0;
  int FCaptTop = 0;
  TColor FTc = 0;
  TColor FNot = 0;
  std::unique_ptr<TBitmap> FBu;
  std::unique_ptr<TBitmap> FBo;
  TPicts FGlyph = pbOne;
  TRect FRect;
  std::uint32_t Flags = 0;
  std::uint8_t FGrup = 0;
  TSize FTs;
};
