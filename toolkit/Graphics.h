// Fonts, bitmaps and the canvas, with the pixel rules of the old desktop
// platform: lines include their start point and exclude their end point,
// rectangles exclude their right and bottom edges, bitmaps keep every
// 24-bit colour exactly.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "toolkit/Types.h"

class TBitmap;

// A font: family, character height in pixels (the em size), bold, colour.
// "Arial" and "Courier New" resolve to their metric twins of the
// Liberation family.
class TFont {
 public:
  TFont() = default;
  TFont(const TFont& other);
  TFont& operator=(const TFont& other);

  const std::string& Name() const { return name_; }
  void SetName(const std::string& name);
  int Height() const { return height_; }
  void SetHeight(int pixels);
  bool Bold() const { return bold_; }
  void SetBold(bool bold);
  TColor Color() const { return color_; }
  void SetColor(TColor color);
  // Copies family, height, boldness and colour; raises OnChange once.
  void Assign(const TFont& other);

  // Raised after every change.
  std::function<void()> OnChange;

 private:
  void Changed();
  std::string name_ = "Arial";
  int height_ = 13;
  bool bold_ = false;
  TColor color_ = clBlack;
};

// Metrics of a font as laid out by the platform.
// The line height is fixed per font of the layout (a table of the sizes
// the game uses, a close estimate for the others), so labels keep the
// sizes the layout was drawn for; the widths
// come from the real font, glyph by glyph, without kerning.
int FontLineHeight(const TFont& font);
int FontTextWidth(const TFont& font, const std::string& utf8);

// Checks at start that the faces carried inside the program open for
// "Arial" and "Courier New"; returns a message naming the problem, or an
// empty text when all is well.
std::string CheckFonts();

struct TPen {
  TColor Color = clBlack;
};

enum TBrushStyle { bsSolid, bsClear };

struct TBrush {
  TColor Color = clWhite;
  TBrushStyle Style = bsSolid;
};

// Text formats of DrawText.
constexpr unsigned DT_LEFT = 0x0;
constexpr unsigned DT_CENTER = 0x1;
constexpr unsigned DT_RIGHT = 0x2;
constexpr unsigned DT_WORDBREAK = 0x10;
constexpr unsigned DT_SINGLELINE = 0x20;
constexpr unsigned DT_CALCRECT = 0x400;
constexpr unsigned DT_NOPREFIX = 0x800;

// Background modes of text output.
constexpr int TRANSPARENT = 1;
constexpr int OPAQUE = 2;

// Where a canvas draws: a pixel store, the origin of the canvas's (0, 0)
// inside it and the clipping rectangle (in canvas coordinates).
struct TSurface {
  std::uint32_t* pixels = nullptr;  // 0x00BBGGRR, row after row
  int stride = 0;                   // pixels per row
  int width = 0;
  int height = 0;
  TPoint origin;  // canvas (0, 0) lies at pixels[origin.Y * stride + origin.X]
  TRect clip;     // in canvas coordinates
};

class TCanvas {
 public:
  // A canvas that draws on a bitmap (the bitmap's own Canvas()).
  explicit TCanvas(TBitmap* bitmap);
  // A canvas whose surface is set from outside (a control's canvas while
  // it paints).
  TCanvas();

  void SetSurface(const TSurface& surface);
  void ClearSurface();
  bool HasSurface() const;

  TPen Pen;
  TBrush Brush;
  TFont Font;

  TPoint PenPos() const { return pen_pos_; }
  void MoveTo(int x, int y);
  // One pixel wide, in the pen colour; the start point is drawn, the end
  // point is not.
  void LineTo(int x, int y);
  // Outline in the pen colour, inside filled with the brush; the right and
  // bottom edges are left out.
  void Rectangle(int x1, int y1, int x2, int y2);
  void Rectangle(const TRect& r) { Rectangle(r.Left, r.Top, r.Right, r.Bottom); }
  // Fills with the brush colour, right and bottom edges left out.
  void FillRect(const TRect& r);
  // Draws the bitmap with its top-left corner at (x, y); a transparent
  // bitmap leaves out the pixels of its transparent colour.
  void Draw(int x, int y, const TBitmap* bitmap);
  // Copies the source rectangle of another canvas into the destination
  // rectangle of this one (scaled by nearest pixel when the sizes differ).
  void CopyRect(const TRect& dest, const TCanvas& source, const TRect& sourceRect);

  // GetPixel: clInvalid outside the surface.
  TColor Pixel(int x, int y) const;
  void SetPixel(int x, int y, TColor color);

  TSize TextExtent(const std::string& utf8) const;
  int TextWidth(const std::string& utf8) const { return TextExtent(utf8).cx; }
  int TextHeight(const std::string& utf8) const { return TextExtent(utf8).cy; }
  // Text with its top-left corner at (x, y), in Font's colour; the
  // background is filled with the brush colour unless the background mode
  // is TRANSPARENT or the brush is bsClear. Glyphs are 1-bit (no
  // anti-aliasing), placed one after the other without kerning, the
  // baseline at y + the font's ascent; the background box is the text's
  // width by FontLineHeight. The pen position moves to the end of the text.
  void TextOut(int x, int y, const std::string& utf8);
  // Like the old DrawText: single line or word-wrapped lines, left or
  // centred, clipped to the rectangle. Without DT_NOPREFIX an "&" is not
  // drawn and underlines the next character, "&&" draws one "&".
  // DT_CALCRECT only measures: it sets r's right and bottom. Returns the
  // height of the text drawn.
  // DT_WORDBREAK breaks at blanks so that each line fits r's width (the
  // blanks at a break are dropped; a word wider than r stands alone on its
  // line); without DT_SINGLELINE a line feed also ends a line. Lines are
  // FontLineHeight apart from r.Top; an empty text has no line (height 0).
  // The underline of an "&" lies one pixel below the baseline, as wide as
  // the character's advance.
  int DrawText(const std::string& utf8, TRect& r, unsigned format);
  void SetBkMode(int mode) { bk_mode_ = mode; }
  int BkMode() const { return bk_mode_; }

  TRect ClipRect() const;

  // Raised after every drawing operation that changed pixels.
  std::function<void()> OnChange;

 private:
  TSurface Acquire() const;
  void Changed();
  TBitmap* bitmap_ = nullptr;
  TSurface surface_;
  bool has_surface_ = false;
  TPoint pen_pos_;
  int bk_mode_ = OPAQUE;
};

// A picture of 24-bit colours. An 8-bit palette picture expands to its
// exact palette colours when loaded.
class TBitmap {
 public:
  TBitmap();
  ~TBitmap();
  TBitmap(const TBitmap&) = delete;
  TBitmap& operator=(const TBitmap&) = delete;

  int Width() const { return width_; }
  int Height() const { return height_; }
  bool Empty() const { return width_ <= 0 || height_ <= 0; }
  // New pixels are white; pixels that lie in both sizes keep their colour.
  void SetSize(int width, int height);
  void SetWidth(int width) { SetSize(width, height_); }
  void SetHeight(int height) { SetSize(width_, height); }

  // GetPixel on the picture: clInvalid outside it.
  TColor Pixel(int x, int y) const;
  void SetPixel(int x, int y, TColor color);
  std::uint32_t* Data() { return pixels_.data(); }
  const std::uint32_t* Data() const { return pixels_.data(); }

  // Drawn with the pixels of the transparent colour left out.
  bool Transparent() const { return transparent_; }
  void SetTransparent(bool on);
  // Without a fixed colour, the transparent colour is the colour of the
  // bottom-left pixel.
  TColor TransparentColor() const;
  void SetTransparentColor(TColor color);  // fixes the colour

  TCanvas* Canvas();

  // Loads the picture of the named bitmap resource (name without regard to
  // case). A name that is not found leaves the bitmap empty (0 x 0).
  void LoadFromResourceName(const std::string& name);
  // The same for a picture of another resource type (the window layout's).
  void LoadFromResource(const std::string& type, const std::string& name);
  // Decodes a .bmp file image (24-bit or 8-bit palette); false when it is
  // not one, and the bitmap is then empty.
  bool LoadFromMemory(const std::uint8_t* data, std::size_t size);
  // Copies another bitmap's picture; nullptr or an empty bitmap makes this
  // one empty. Transparency settings are copied too.
  void Assign(const TBitmap* other);

  // Raised after every change of size, picture or pixels.
  std::function<void()> OnChange;

  // Called by the canvas after it drew.
  void Changed();

 private:
  int width_ = 0;
  int height_ = 0;
  std::vector<std::uint32_t> pixels_;
  bool transparent_ = false;
  bool fixed_transparent_color_ = false;
  TColor transparent_color_ = clWhite;
  std::unique_ptr<TCanvas> canvas_;
  // The resource the pixels were decoded from, while they are unchanged:
  // loading it again changes nothing. And the pixels decoded from a
  // resource that Assign replaced, kept until the next load, which takes
  // them back when it is of the same resource: the shield goes back and
  // forth between the lit and the dark board at every flash.
  struct Source {
    const std::uint8_t* data = nullptr;
    std::size_t size = 0;
    bool Is(const std::uint8_t* d, std::size_t n) const { return data && data == d && size == n; }
  };
  Source source_;
  Source spare_source_;
  std::vector<std::uint32_t> spare_;
  int spare_width_ = 0;
  int spare_height_ = 0;
};
