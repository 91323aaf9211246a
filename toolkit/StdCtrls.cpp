#include "toolkit/StdCtrls.h"

#include <cstdlib>

#include "toolkit/Backend.h"
#include "toolkit/Forms.h"
#include "base/SysUtils.h"

// -------------------------------------------------------------------- TImage

TImage::TImage(TComponent* owner) : TGraphicControl(owner), picture_(std::make_unique<TBitmap>()) {
  SetBounds(0, 0, 105, 105);
  picture_->OnChange = [this] { PictureChanged(); };
}

TImage::~TImage() { picture_->OnChange = nullptr; }

TCanvas* TImage::Canvas() {
  if (picture_->Empty()) picture_->SetSize(Width(), Height());
  return picture_->Canvas();
}

void TImage::SetAutoSize(bool on) {
  auto_size_ = on;
  PictureChanged();
}

void TImage::SetTransparent(bool on) {
  transparent_ = on;
  Invalidate();
}

void TImage::PictureChanged() {
  // An emptied picture leaves the image's size alone, so an image that is
  // cleared keeps covering (and taking the presses of) its place.
  if (auto_size_ && !picture_->Empty() && (picture_->Width() != Width() || picture_->Height() != Height()))
    SetBounds(Left(), Top(), picture_->Width(), picture_->Height());
  Invalidate();
}

void TImage::PaintControl(TCanvas& canvas) {
  if (picture_->Empty()) return;
  bool was = picture_->Transparent();
  if (was != transparent_) {
    auto keep = std::move(picture_->OnChange);
    picture_->SetTransparent(transparent_);
    picture_->OnChange = std::move(keep);
  }
  canvas.Draw(0, 0, picture_.get());
}

// A picture drawn without its transparent colour covers all of itself.
bool TImage::PaintsWhole(const TRect& r) const {
  return !transparent_ && !picture_->Empty() && r.Left >= 0 && r.Top >= 0 && r.Right <= picture_->Width() &&
         r.Bottom <= picture_->Height();
}

// -------------------------------------------------------------------- TLabel

TLabel::TLabel(TComponent* owner) : TGraphicControl(owner) { SetBounds(0, 0, 65, 17); }

void TLabel::SetAutoSize(bool on) {
  auto_size_ = on;
  AdjustBounds();
}

void TLabel::SetTransparent(bool on) {
  transparent_ = on;
  Invalidate();
}

void TLabel::SetWordWrap(bool on) {
  word_wrap_ = on;
  AdjustBounds();
}

void TLabel::SetAlignment(TAlignment a) {
  alignment_ = a;
  Invalidate();
}

void TLabel::SetShowAccelChar(bool on) {
  show_accel_ = on;
  AdjustBounds();
}

unsigned TLabel::Format() const {
  unsigned f = word_wrap_ ? DT_WORDBREAK : 0;
  if (alignment_ == taCenter) f |= DT_CENTER;
  if (!show_accel_) f |= DT_NOPREFIX;
  return f;
}

void TLabel::FontChanged() { AdjustBounds(); }

void TLabel::Loaded() {
  TGraphicControl::Loaded();
  AdjustBounds();
}
void TLabel::TextChanged() { AdjustBounds(); }

void TLabel::AdjustBounds() {
  // While a layout is read the size waits for Loaded, so that the stored
  // width of a word-wrapped label counts.
  if (!auto_size_ || Loading()) return;
  // An empty caption is measured as one blank, as the old labels did.
  std::string text = Caption();
  if (text.empty() || (show_accel_ && text == "&")) text += ' ';
  TCanvas measure;
  measure.Font = *Font();
  measure.Font.OnChange = nullptr;
  TRect r = word_wrap_ ? Rect(0, 0, Width(), 0) : Rect(0, 0, 0, 0);
  measure.DrawText(text, r, Format() | DT_CALCRECT);
  int w = word_wrap_ ? Width() : r.Width();
  SetBounds(Left(), Top(), w, r.Height());
}

void TLabel::PaintControl(TCanvas& canvas) {
  TRect r = ClientRect();
  if (!transparent_) {
    canvas.Brush.Color = Color();
    canvas.Brush.Style = bsSolid;
    canvas.FillRect(r);
  }
  canvas.Brush.Style = bsClear;
  canvas.SetBkMode(TRANSPARENT);
  canvas.DrawText(Caption(), r, Format());
}

// -------------------------------------------------------------------- TPanel

TPanel::TPanel(TComponent* owner) : TCustomControl(owner) {
  SetBounds(0, 0, 185, 41);
  SetControlStyle(ControlStyle() | csOpaque);
}

void TPanel::PaintSurface(const TSurface& surface) {
  TCanvas canvas;
  canvas.SetSurface(surface);
  canvas.Brush.Color = Color();
  canvas.FillRect(ClientRect());
}

// --------------------------------------------------------------------- TEdit

TEdit::TEdit(TComponent* owner) : TWinControl(owner) {
  SetBounds(0, 0, 121, 21);
  SetControlStyle(ControlStyle() | csOpaque);
}

bool TEdit::CanFocus() const { return TWinControl::CanFocus(); }

void TEdit::TextChanged() {
  int len = static_cast<int>(Utf8Length(Text()));
  if (caret_ > len) caret_ = len;
  if (OnChange) OnChange(this);
}

void TEdit::InsertText(const std::string& utf8) {
  std::u32string text = Utf8ToU32(Text());
  std::u32string add;
  for (char32_t c : Utf8ToU32(utf8)) {
    if (c == U'\r' || c == U'\n' || c == 0) break;  // one line only
    // Control characters (C0, DEL, C1) are never part of a line of text:
    // a pasted tab or terminal escape would end up in a stored name.
    if (c < 0x20 || (c >= 0x7F && c <= 0x9F)) continue;
    add.push_back(c);
  }
  if (max_length_ > 0) {
    int room = max_length_ - static_cast<int>(text.size());
    if (room <= 0) return;
    if (static_cast<int>(add.size()) > room) add.resize(room);
  }
  if (add.empty()) return;
  text.insert(static_cast<std::size_t>(caret_), add);
  caret_ += static_cast<int>(add.size());
  SetText(U32ToUtf8(text));
}

void TEdit::KeyPress(char32_t& key) {
  TWinControl::KeyPress(key);
  if (key == 0 || key == 13 || key == 27) return;
  if (key == 8) {
    if (caret_ > 0) {
      std::u32string text = Utf8ToU32(Text());
      text.erase(static_cast<std::size_t>(caret_ - 1), 1);
      --caret_;
      SetText(U32ToUtf8(text));
    }
    return;
  }
  InsertText(U32ToUtf8(key));
}

void TEdit::KeyDown(int key, TShiftState shift) {
  int len = static_cast<int>(Utf8Length(Text()));
  switch (key) {
    case VK_LEFT:
      if (caret_ > 0) --caret_;
      break;
    case VK_RIGHT:
      if (caret_ < len) ++caret_;
      break;
    case VK_HOME: caret_ = 0; break;
    case VK_END: caret_ = len; break;
    case VK_DELETE:
      if (caret_ < len) {
        std::u32string text = Utf8ToU32(Text());
        text.erase(static_cast<std::size_t>(caret_), 1);
        SetText(U32ToUtf8(text));
      }
      break;
    case VK_V:
      if (shift & ssCtrl) InsertText(CurrentBackend().ClipboardText());
      break;
    default: return;
  }
  Invalidate();
}

void TEdit::MouseDown(TMouseButton button, TShiftState shift, int x, int y) {
  if (button == mbLeft && CanFocus()) {
    SetFocus();
    // Put the caret at the character boundary nearest to the click.
    std::u32string text = Utf8ToU32(Text());
    int best = 0, pos = 1;
    for (std::size_t i = 0; i <= text.size(); ++i) {
      int w = FontTextWidth(*Font(), U32ToUtf8(text.substr(0, i)));
      if (std::abs(w + 1 - x) < std::abs(pos - x) || i == 0) {
        pos = w + 1;
        best = static_cast<int>(i);
      }
    }
    caret_ = best;
    Invalidate();
  }
  TWinControl::MouseDown(button, shift, x, y);
}

void TEdit::PaintControl(TCanvas& canvas) {
  canvas.Brush.Color = Color();
  canvas.Brush.Style = bsSolid;
  canvas.FillRect(ClientRect());
  canvas.SetBkMode(TRANSPARENT);
  canvas.Brush.Style = bsClear;
  canvas.TextOut(1, 1, Text());
  if (Focused()) {
    std::u32string text = Utf8ToU32(Text());
    int x = 1 + FontTextWidth(*Font(), U32ToUtf8(text.substr(0, static_cast<std::size_t>(caret_))));
    canvas.Pen.Color = Font()->Color();
    canvas.MoveTo(x, 1);
    canvas.LineTo(x, 1 + FontLineHeight(*Font()));
  }
}
