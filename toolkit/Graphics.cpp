#include "toolkit/Graphics.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <cstring>

#include "toolkit/Codecs.h"
#include "toolkit/FontEngine.h"
#include "toolkit/Resources.h"
#include "base/SysUtils.h"

// ---------------------------------------------------------------------------
// TFont

TFont::TFont(const TFont& other)
    : name_(other.name_), height_(other.height_), bold_(other.bold_), color_(other.color_) {}

TFont& TFont::operator=(const TFont& other) {
  if (this != &other) Assign(other);
  return *this;
}

void TFont::Changed() {
  if (OnChange) OnChange();
}

void TFont::SetName(const std::string& name) {
  if (name == name_) return;
  name_ = name;
  Changed();
}

void TFont::SetHeight(int pixels) {
  if (pixels < 0) pixels = -pixels;  // a negative height means the same character height
  if (pixels == height_) return;
  height_ = pixels;
  Changed();
}

void TFont::SetBold(bool bold) {
  if (bold == bold_) return;
  bold_ = bold;
  Changed();
}

void TFont::SetColor(TColor color) {
  if (color == color_) return;
  color_ = color;
  Changed();
}

void TFont::Assign(const TFont& other) {
  name_ = other.name_;
  height_ = other.height_;
  bold_ = other.bold_;
  color_ = other.color_;
  Changed();
}

// ---------------------------------------------------------------------------
// Font metrics

namespace {

bool SameText(const std::string& a, const char* b) {
  std::size_t n = std::strlen(b);
  if (a.size() != n) return false;
  for (std::size_t i = 0; i < n; ++i)
    if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i]))) return false;
  return true;
}

FontEngine* g_font_engine = nullptr;

FontFace* FaceOf(const TFont& font) { return GetFontFace(font.Name(), font.Height(), font.Bold()); }

// One character of a text to lay out; prefix handling marks the one after
// an "&" as underlined.
struct TextChar {
  char32_t c;
  bool underline;
};
using TextLine = std::vector<TextChar>;

TextLine PlainText(const std::string& utf8) {
  TextLine out;
  for (char32_t c : Utf8ToU32(utf8)) out.push_back({c, false});
  return out;
}

// "&x" draws x underlined, "&&" one "&", a lone "&" at the end nothing.
TextLine PrefixedText(const std::string& utf8) {
  std::u32string s = Utf8ToU32(utf8);
  TextLine out;
  for (std::size_t i = 0; i < s.size(); ++i) {
    if (s[i] != U'&') {
      out.push_back({s[i], false});
    } else if (i + 1 < s.size()) {
      ++i;
      out.push_back({s[i], s[i] != U'&'});
    }
  }
  return out;
}

int Advance(FontFace* face, char32_t c) { return face ? face->Glyph(c).advance : 0; }

int WidthOf(FontFace* face, const TextLine& text, std::size_t begin, std::size_t end) {
  int w = 0;
  for (std::size_t i = begin; i < end; ++i) w += Advance(face, text[i].c);
  return w;
}

}  // namespace

int FontLineHeight(const TFont& font) {
  // The line heights of the fonts of the game's layout, which its places
  // were drawn for.
  struct Known {
    const char* name;
    int height;
    bool bold;
    int line;
  };
  static const Known known[] = {
      {"Arial", 16, true, 19},  {"Arial", 16, false, 18}, {"Arial", 19, true, 22},
      {"Arial", 21, false, 24}, {"Arial", 24, true, 29},  {"Arial", 32, true, 37},
      {"Arial", 40, true, 46},  {"Arial", 13, false, 16}, {"Courier New", 16, true, 18},
  };
  for (const Known& k : known)
    if (k.height == font.Height() && k.bold == font.Bold() && SameText(font.Name(), k.name)) return k.line;
  // Any other font: its own line height plus the pixel those fonts gain.
  if (FontFace* face = FaceOf(font)) return face->Height() + 1;
  return font.Height() + (font.Height() + 4) / 5;
}

int FontTextWidth(const TFont& font, const std::string& utf8) {
  FontFace* face = FaceOf(font);
  TextLine text = PlainText(utf8);
  return WidthOf(face, text, 0, text.size());
}

void SetFontEngine(FontEngine* engine) { g_font_engine = engine; }

FontFace* GetFontFace(const std::string& family, int pixelHeight, bool bold) {
  return g_font_engine ? g_font_engine->Face(family, pixelHeight, bold) : nullptr;
}

std::string FaceFamilyName(const std::string& family, bool bold) {
  return g_font_engine ? g_font_engine->FamilyName(family, bold) : std::string();
}

std::string CheckFonts() {
  struct Need {
    const char* family;
    bool bold;
    const char* twin;
  };
  static const Need needs[] = {{"Arial", false, "Liberation Sans"},
                               {"Arial", true, "Liberation Sans"},
                               {"Courier New", true, "Liberation Mono"}};
  for (const Need& n : needs)
    if (FaceFamilyName(n.family, n.bold) != n.twin)
      return std::string("cannot open the font carried inside for \"") + n.family + "\"" + (n.bold ? " bold" : "");
  return {};
}

// ---------------------------------------------------------------------------
// TCanvas

TCanvas::TCanvas(TBitmap* bitmap) : bitmap_(bitmap) {}
TCanvas::TCanvas() = default;

void TCanvas::SetSurface(const TSurface& surface) {
  surface_ = surface;
  has_surface_ = true;
}

void TCanvas::ClearSurface() {
  surface_ = TSurface{};
  has_surface_ = false;
}

bool TCanvas::HasSurface() const { return bitmap_ ? !bitmap_->Empty() : has_surface_; }

// The pixel store as it is now (a bitmap may have been resized since the
// last call), with the clip narrowed to the pixels that exist.
TSurface TCanvas::Acquire() const {
  TSurface s;
  if (bitmap_) {
    if (bitmap_->Empty()) return s;
    s.pixels = bitmap_->Data();
    s.stride = s.width = bitmap_->Width();
    s.height = bitmap_->Height();
    s.clip = Rect(0, 0, s.width, s.height);
    return s;
  }
  if (!has_surface_ || !surface_.pixels) return s;
  s = surface_;
  s.clip = IntersectRect(s.clip, Rect(-s.origin.X, -s.origin.Y, s.width - s.origin.X, s.height - s.origin.Y));
  if (s.clip.IsEmpty()) s.clip = TRect{};
  return s;
}

TRect TCanvas::ClipRect() const { return Acquire().clip; }

void TCanvas::Changed() {
  if (OnChange) OnChange();
  if (bitmap_) bitmap_->Changed();
}

namespace {

inline std::uint32_t& At(const TSurface& s, int x, int y) {
  return s.pixels[static_cast<std::size_t>(s.origin.Y + y) * s.stride + (s.origin.X + x)];
}

inline void Plot(const TSurface& s, int x, int y, TColor c) {
  if (PtInRect(s.clip, Point(x, y))) At(s, x, y) = c & 0xFFFFFF;
}

// Lays colour c over a pixel with coverage a (255: c itself), channel by
// channel with rounding, so that text edges blend into what lies beneath.
inline std::uint32_t Blended(std::uint32_t d, TColor c, std::uint8_t a) {
  if (a == 255) return c & 0xFFFFFF;
  std::uint32_t out = 0;
  for (int shift = 0; shift < 24; shift += 8) {
    const std::uint32_t fg = (c >> shift) & 0xFF, bg = (d >> shift) & 0xFF;
    out |= ((fg * a + bg * (255 - a) + 127) / 255) << shift;
  }
  return out;
}

void Fill(const TSurface& s, const TRect& r, TColor c) {
  TRect f = IntersectRect(r, s.clip);
  if (f.IsEmpty()) return;
  for (int y = f.Top; y < f.Bottom; ++y) {
    std::uint32_t* row = &At(s, f.Left, y);
    std::fill(row, row + f.Width(), c & 0xFFFFFF);
  }
}

// Draws one line of text with its top-left corner at (x, y), clipped to
// clip (and the surface); the background box first when bk is set.
void PaintLine(const TSurface& s, const TRect& clip, FontFace* face, int lineHeight, int x, int y, const TextLine& text,
               std::size_t begin, std::size_t end, TColor color, const TColor* bk) {
  TSurface c = s;
  c.clip = IntersectRect(s.clip, clip);
  if (c.clip.IsEmpty() || !face) return;
  if (bk) Fill(c, Rect(x, y, x + WidthOf(face, text, begin, end), y + lineHeight), *bk);
  const int baseline = y + face->Ascent();
  int pen = x;
  for (std::size_t i = begin; i < end; ++i) {
    const GlyphMask& g = face->Glyph(text[i].c);
    // Only the glyph's part inside the clip is looked at.
    const int gx0 = pen + g.left, gy0 = baseline + g.top;
    const TRect part = IntersectRect(Rect(gx0, gy0, gx0 + g.width, gy0 + g.height), c.clip);
    for (int py = part.Top; py < part.Bottom; ++py) {
      const std::uint8_t* bits = &g.bits[static_cast<std::size_t>(py - gy0) * g.width];
      std::uint32_t* row = &At(c, 0, py);
      for (int px = part.Left; px < part.Right; ++px)
        if (const std::uint8_t a = bits[px - gx0]) row[px] = Blended(row[px], color, a);
    }
    if (text[i].underline)
      for (int ux = pen; ux < pen + g.advance; ++ux) Plot(c, ux, baseline + 1, color);
    pen += g.advance;
  }
}

}  // namespace

void TCanvas::MoveTo(int x, int y) { pen_pos_ = Point(x, y); }

void TCanvas::LineTo(int x, int y) {
  TSurface s = Acquire();
  const int x0 = pen_pos_.X, y0 = pen_pos_.Y;
  pen_pos_ = Point(x, y);
  if (!s.pixels) return;
  // Bresenham along the longer axis; the end point is left out.
  const int dx = std::abs(x - x0), dy = std::abs(y - y0);
  const int sx = x > x0 ? 1 : -1, sy = y > y0 ? 1 : -1;
  const int steps = std::max(dx, dy);
  int px = x0, py = y0;
  int err = std::max(dx, dy) / 2;
  for (int i = 0; i < steps; ++i) {
    Plot(s, px, py, Pen.Color);
    if (dx > dy) {
      px += sx;
      err -= dy;
      if (err < 0) {
        py += sy;
        err += dx;
      }
    } else {
      py += sy;
      err -= dx;
      if (err < 0) {
        px += sx;
        err += dy;
      }
    }
  }
  if (steps > 0) Changed();
}

void TCanvas::Rectangle(int x1, int y1, int x2, int y2) {
  if (x1 > x2) std::swap(x1, x2);
  if (y1 > y2) std::swap(y1, y2);
  TSurface s = Acquire();
  if (!s.pixels || x2 <= x1 || y2 <= y1) return;
  if (Brush.Style == bsSolid) Fill(s, Rect(x1 + 1, y1 + 1, x2 - 1, y2 - 1), Brush.Color);
  Fill(s, Rect(x1, y1, x2, y1 + 1), Pen.Color);
  Fill(s, Rect(x1, y2 - 1, x2, y2), Pen.Color);
  Fill(s, Rect(x1, y1, x1 + 1, y2), Pen.Color);
  Fill(s, Rect(x2 - 1, y1, x2, y2), Pen.Color);
  Changed();
}

void TCanvas::FillRect(const TRect& r) {
  TSurface s = Acquire();
  if (!s.pixels || Brush.Style != bsSolid || r.IsEmpty()) return;
  Fill(s, r, Brush.Color);
  Changed();
}

namespace {

// Four pixels in one vector register; loads and
// stores go through memcpy, so no alignment is assumed.
using Pixels4 = std::uint32_t __attribute__((vector_size(16)));
constexpr Pixels4 kColourBits = {0xFFFFFF, 0xFFFFFF, 0xFFFFFF, 0xFFFFFF};

void DrawRow(const std::uint32_t* in, std::uint32_t* out, int n) {
  int i = 0;
  for (; i + 4 <= n; i += 4) {
    Pixels4 c;
    std::memcpy(&c, in + i, sizeof c);
    c &= kColourBits;
    std::memcpy(out + i, &c, sizeof c);
  }
  for (; i < n; ++i) out[i] = in[i] & 0xFFFFFF;
}

// The pixels of colour `key` leave what lies below.
void DrawRowKeyed(const std::uint32_t* in, std::uint32_t* out, int n, std::uint32_t key) {
  int i = 0;
  for (; i + 4 <= n; i += 4) {
    Pixels4 c, below;
    std::memcpy(&c, in + i, sizeof c);
    std::memcpy(&below, out + i, sizeof below);
    c &= kColourBits;
    const Pixels4 hole = reinterpret_cast<Pixels4>(c == key);  // all ones where the key shows
    c = (below & hole) | (c & ~hole);
    std::memcpy(out + i, &c, sizeof c);
  }
  for (; i < n; ++i) {
    const std::uint32_t c = in[i] & 0xFFFFFF;
    out[i] = c == key ? out[i] : c;
  }
}

}  // namespace

void TCanvas::Draw(int x, int y, const TBitmap* bitmap) {
  TSurface s = Acquire();
  if (!s.pixels || !bitmap || bitmap->Empty()) return;
  const int w = bitmap->Width(), h = bitmap->Height();
  // A bitmap drawn onto its own canvas reads from a copy.
  std::vector<std::uint32_t> copy;
  const std::uint32_t* src = bitmap->Data();
  if (bitmap == bitmap_) {
    copy.assign(src, src + static_cast<std::size_t>(w) * h);
    src = copy.data();
  }
  const bool keyed = bitmap->Transparent();
  const TColor key = bitmap->TransparentColor() & 0xFFFFFF;
  TRect d = IntersectRect(Bounds(x, y, w, h), s.clip);
  const int n = d.Right - d.Left;
  // Row by row, four pixels at a time: drawing pictures is most of
  // composing a frame.
  for (int dy = d.Top; dy < d.Bottom && n > 0; ++dy) {
    const std::uint32_t* in = src + static_cast<std::size_t>(dy - y) * w + (d.Left - x);
    std::uint32_t* out = &At(s, d.Left, dy);
    if (keyed) DrawRowKeyed(in, out, n, key);
    else DrawRow(in, out, n);
  }
  Changed();
}

void TCanvas::CopyRect(const TRect& dest, const TCanvas& source, const TRect& sourceRect) {
  TSurface s = Acquire();
  TSurface from = source.Acquire();
  const int dw = dest.Width(), dh = dest.Height();
  const int sw = sourceRect.Width(), sh = sourceRect.Height();
  if (!s.pixels || !from.pixels || dw <= 0 || dh <= 0 || sw <= 0 || sh <= 0) return;
  // Read the source first: both canvases may share their pixels.
  std::vector<std::uint32_t> buf(static_cast<std::size_t>(sw) * sh, clInvalid);
  for (int y = 0; y < sh; ++y)
    for (int x = 0; x < sw; ++x) {
      TPoint p = Point(sourceRect.Left + x, sourceRect.Top + y);
      if (PtInRect(from.clip, p)) buf[static_cast<std::size_t>(y) * sw + x] = At(from, p.X, p.Y) & 0xFFFFFF;
    }
  TRect d = IntersectRect(dest, s.clip);
  for (int y = d.Top; y < d.Bottom; ++y) {
    const int by = static_cast<int>(static_cast<long long>(y - dest.Top) * sh / dh);
    for (int x = d.Left; x < d.Right; ++x) {
      const int bx = static_cast<int>(static_cast<long long>(x - dest.Left) * sw / dw);
      std::uint32_t c = buf[static_cast<std::size_t>(by) * sw + bx];
      if (c != clInvalid) At(s, x, y) = c;
    }
  }
  Changed();
}

TColor TCanvas::Pixel(int x, int y) const {
  TSurface s = Acquire();
  if (!s.pixels || !PtInRect(s.clip, Point(x, y))) return clInvalid;
  return At(s, x, y) & 0xFFFFFF;
}

void TCanvas::SetPixel(int x, int y, TColor color) {
  TSurface s = Acquire();
  if (!s.pixels || !PtInRect(s.clip, Point(x, y))) return;
  At(s, x, y) = color & 0xFFFFFF;
  Changed();
}

TSize TCanvas::TextExtent(const std::string& utf8) const { return {FontTextWidth(Font, utf8), FontLineHeight(Font)}; }

void TCanvas::TextOut(int x, int y, const std::string& utf8) {
  TSurface s = Acquire();
  TextLine text = PlainText(utf8);
  FontFace* face = FaceOf(Font);
  const int width = WidthOf(face, text, 0, text.size());
  if (s.pixels) {
    const bool opaque = bk_mode_ != TRANSPARENT && Brush.Style == bsSolid;
    PaintLine(s, s.clip, face, FontLineHeight(Font), x, y, text, 0, text.size(), Font.Color(),
              opaque ? &Brush.Color : nullptr);
    Changed();
  }
  // The pen moves on to the end of the text, as the old canvas did.
  MoveTo(x + width, y);
}

namespace {

struct LineSpan {
  std::size_t begin;
  std::size_t end;
};

bool IsBlank(char32_t c) { return c == U' '; }

// Breaks one paragraph into lines that fit the width: a line ends after
// the last word that still fits, the blanks at the break are dropped, and
// a word wider than the line stands alone on its line.
void WrapParagraph(FontFace* face, const TextLine& text, std::size_t begin, std::size_t end, int width,
                   std::vector<LineSpan>& lines) {
  std::size_t start = begin;
  do {
    std::size_t fit = start;  // end of the words that fit so far
    bool any = false;
    std::size_t pos = start;
    while (pos < end) {
      std::size_t wordEnd = pos;
      while (wordEnd < end && IsBlank(text[wordEnd].c)) ++wordEnd;
      while (wordEnd < end && !IsBlank(text[wordEnd].c)) ++wordEnd;
      if (any && WidthOf(face, text, start, wordEnd) > width) break;
      fit = wordEnd;
      any = true;
      pos = wordEnd;
    }
    // Blanks at the end of the paragraph stay when they fit.
    if (pos >= end && WidthOf(face, text, start, end) <= width) fit = end;
    lines.push_back({start, fit});
    start = fit;
    while (start < end && IsBlank(text[start].c)) ++start;
  } while (start < end);
}

}  // namespace

int TCanvas::DrawText(const std::string& utf8, TRect& r, unsigned format) {
  TextLine text = (format & DT_NOPREFIX) ? PlainText(utf8) : PrefixedText(utf8);
  FontFace* face = FaceOf(Font);
  const int lineHeight = FontLineHeight(Font);

  std::vector<LineSpan> lines;
  if (format & DT_SINGLELINE) {
    if (!text.empty()) lines.push_back({0, text.size()});
  } else {
    // Paragraphs end at line feeds (a carriage return before one is dropped).
    std::size_t begin = 0;
    while (begin < text.size()) {
      std::size_t end = begin;
      while (end < text.size() && text[end].c != U'\n') ++end;
      std::size_t stop = end;
      if (stop > begin && text[stop - 1].c == U'\r') --stop;
      if (format & DT_WORDBREAK) WrapParagraph(face, text, begin, stop, r.Width(), lines);
      else lines.push_back({begin, stop});
      begin = end + 1;
    }
  }
  const int height = static_cast<int>(lines.size()) * lineHeight;

  if (format & DT_CALCRECT) {
    int widest = 0;
    for (const LineSpan& l : lines) widest = std::max(widest, WidthOf(face, text, l.begin, l.end));
    r.Right = r.Left + widest;
    r.Bottom = r.Top + height;
    return height;
  }

  TSurface s = Acquire();
  if (!s.pixels) return height;
  const bool opaque = bk_mode_ != TRANSPARENT && Brush.Style == bsSolid;
  int y = r.Top;
  for (const LineSpan& l : lines) {
    const int w = WidthOf(face, text, l.begin, l.end);
    int x = r.Left;
    if (format & DT_CENTER) x = r.Left + (r.Width() - w) / 2;
    else if (format & DT_RIGHT) x = r.Right - w;
    PaintLine(s, r, face, lineHeight, x, y, text, l.begin, l.end, Font.Color(), opaque ? &Brush.Color : nullptr);
    y += lineHeight;
  }
  Changed();
  return height;
}

// ---------------------------------------------------------------------------
// TBitmap

TBitmap::TBitmap() = default;
TBitmap::~TBitmap() = default;

void TBitmap::Changed() {
  source_ = Source{};
  if (OnChange) OnChange();
}

void TBitmap::SetSize(int width, int height) {
  width = std::max(width, 0);
  height = std::max(height, 0);
  if (width == width_ && height == height_) return;
  std::vector<std::uint32_t> pixels(static_cast<std::size_t>(width) * height, clWhite);
  const int w = std::min(width, width_), h = std::min(height, height_);
  for (int y = 0; y < h; ++y)
    std::copy_n(pixels_.begin() + static_cast<std::size_t>(y) * width_, w,
                pixels.begin() + static_cast<std::size_t>(y) * width);
  pixels_.swap(pixels);
  width_ = width;
  height_ = height;
  Changed();
}

TColor TBitmap::Pixel(int x, int y) const {
  if (x < 0 || y < 0 || x >= width_ || y >= height_) return clInvalid;
  return pixels_[static_cast<std::size_t>(y) * width_ + x] & 0xFFFFFF;
}

void TBitmap::SetPixel(int x, int y, TColor color) {
  if (x < 0 || y < 0 || x >= width_ || y >= height_) return;
  pixels_[static_cast<std::size_t>(y) * width_ + x] = color & 0xFFFFFF;
  Changed();
}

void TBitmap::SetTransparent(bool on) {
  if (on == transparent_) return;
  transparent_ = on;
  Changed();
}

TColor TBitmap::TransparentColor() const {
  if (fixed_transparent_color_ || Empty()) return transparent_color_;
  return Pixel(0, height_ - 1);
}

void TBitmap::SetTransparentColor(TColor color) {
  fixed_transparent_color_ = true;
  transparent_color_ = color & 0xFFFFFF;
  Changed();
}

TCanvas* TBitmap::Canvas() {
  if (!canvas_) canvas_ = std::make_unique<TCanvas>(this);
  return canvas_.get();
}

void TBitmap::LoadFromResourceName(const std::string& name) { LoadFromResource(std::string(RT_BITMAP), name); }

void TBitmap::LoadFromResource(const std::string& type, const std::string& name) {
  std::optional<ResourceData> res = FindResource(type, name);
  if (res && source_.Is(res->data, res->size)) return;  // shows that picture already
  if (res && spare_source_.Is(res->data, res->size)) {
    pixels_.swap(spare_);
    width_ = spare_width_;
    height_ = spare_height_;
    std::vector<std::uint32_t>().swap(spare_);
    spare_source_ = Source{};
    Changed();
    source_ = Source{res->data, res->size};
    return;
  }
  std::vector<std::uint32_t>().swap(spare_);
  spare_source_ = Source{};
  if (!res || !LoadFromMemory(res->data, res->size)) {
    // Not found: an empty picture, never an error.
    if (!Empty()) {
      pixels_.clear();
      width_ = height_ = 0;
      Changed();
    }
    return;
  }
  source_ = Source{res->data, res->size};
}

bool TBitmap::LoadFromMemory(const std::uint8_t* data, std::size_t size) {
  DecodedImage image;
  const bool ok = data && size > 0 && DecodeBmp(data, size, image) && image.width > 0 && image.height > 0 &&
                  image.pixels.size() == static_cast<std::size_t>(image.width) * image.height;
  if (ok) {
    width_ = image.width;
    height_ = image.height;
    pixels_ = std::move(image.pixels);
    for (std::uint32_t& p : pixels_) p &= 0xFFFFFF;
  } else {
    width_ = height_ = 0;
    pixels_.clear();
  }
  Changed();
  return ok;
}

void TBitmap::Assign(const TBitmap* other) {
  if (other == this) return;
  if (source_.data) {
    spare_ = std::move(pixels_);
    pixels_.clear();
    spare_width_ = width_;
    spare_height_ = height_;
    spare_source_ = source_;
  }
  if (!other || other->Empty()) {
    width_ = height_ = 0;
    pixels_.clear();
  } else {
    width_ = other->width_;
    height_ = other->height_;
    pixels_ = other->pixels_;
  }
  if (other) {
    transparent_ = other->transparent_;
    fixed_transparent_color_ = other->fixed_transparent_color_;
    transparent_color_ = other->transparent_color_;
  }
  Changed();
}
