// The standard controls: image, label, panel and one-line edit.
#pragma once

#include <memory>
#include <string>

#include "toolkit/Controls.h"

// Shows a picture. Auto-size takes the picture's size; a transparent image
// leaves out the picture's transparent colour (its bottom-left pixel).
// Recognises double clicks.
class TImage : public TGraphicControl {
 public:
  explicit TImage(TComponent* owner);
  ~TImage() override;

  TBitmap* Picture() { return picture_.get(); }
  // The picture's canvas; an image without a picture first gets a blank
  // picture of its current size.
  TCanvas* Canvas();
  bool AutoSize() const { return auto_size_; }
  void SetAutoSize(bool on);
  bool Transparent() const { return transparent_; }
  void SetTransparent(bool on);

  void PaintControl(TCanvas& canvas) override;
  bool PaintsWhole(const TRect& r) const override;

 private:
  void PictureChanged();
  std::unique_ptr<TBitmap> picture_;
  bool auto_size_ = false;
  bool transparent_ = false;
};

enum TAlignment { taLeftJustify, taCenter };

// Text on its parent. Auto-size makes it as wide as its text and as high
// as its font's line; word wrap keeps the width and wraps the lines.
class TLabel : public TGraphicControl {
 public:
  explicit TLabel(TComponent* owner);

  bool AutoSize() const { return auto_size_; }
  void SetAutoSize(bool on);
  bool Transparent() const { return transparent_; }
  void SetTransparent(bool on);
  bool WordWrap() const { return word_wrap_; }
  void SetWordWrap(bool on);
  TAlignment Alignment() const { return alignment_; }
  void SetAlignment(TAlignment a);
  bool ShowAccelChar() const { return show_accel_; }
  void SetShowAccelChar(bool on);

  void PaintControl(TCanvas& canvas) override;
  void FontChanged() override;
  void TextChanged() override;
  void Loaded() override;

 private:
  unsigned Format() const;
  void AdjustBounds();
  bool auto_size_ = true;
  bool transparent_ = false;
  bool word_wrap_ = false;
  bool show_accel_ = true;
  TAlignment alignment_ = taLeftJustify;
};

// A plain windowed container, filled with its colour.
class TPanel : public TCustomControl {
 public:
  explicit TPanel(TComponent* owner);
  void PaintSurface(const TSurface& surface) override;
};

// A one-line text field.
class TEdit : public TWinControl {
 public:
  explicit TEdit(TComponent* owner);

  int MaxLength() const { return max_length_; }
  void SetMaxLength(int n) { max_length_ = n; }
  TNotifyEvent OnChange;

  bool CanFocus() const override;
  bool WantsChars() const override { return true; }
  void KeyPress(char32_t& key) override;
  void KeyDown(int key, TShiftState shift) override;
  void TextChanged() override;
  void MouseDown(TMouseButton button, TShiftState shift, int x, int y) override;
  void PaintControl(TCanvas& canvas) override;
  // Inserts text at the caret as far as the maximum length allows (paste):
  // up to its first line break, without control characters.
  void InsertText(const std::string& utf8);
  int CaretPosition() const { return caret_; }

 private:
  int max_length_ = 0;  // 0: no limit
  int caret_ = 0;       // in characters
};
