#include "sheet.h"

#include <stdexcept>

#include "text.h"

namespace art {

// Throws on an unknown name, so a misspelt entry in the lists below stops the run instead of
// leaving a gap. The reference points into the catalogue.
const Picture& Catalogue::Get(const std::string& name) const {
  auto it = pictures.find(name);
  if (it == pictures.end()) throw std::runtime_error("no picture " + name);
  return it->second;
}

namespace {

// The colour a picture leaves out when it is drawn transparent.
std::uint32_t KeyOf(const Picture& p) {
  if (p.rule == KeyRule::BottomLeft) return p.At(0, p.h - 1);
  if (p.rule == KeyRule::TopLeft) return p.At(0, 0);
  // Colours are 0x00BBGGRR, so a value with its top byte set matches no such pixel and nothing is
  // left out.
  return 0xFFFFFFFFu;
}

class Sheet {
 public:
  Sheet(int w, int h, std::uint32_t bg) : w_(w), h_(h), px_(std::size_t(w) * h, bg) {}
  int W() const { return w_; }
  int H() const { return h_; }
  // Clips silently, which lets the drawing methods run over the sheet's edges; Get has no such
  // test and needs a place inside.
  void Set(int x, int y, std::uint32_t c) {
    if (x >= 0 && y >= 0 && x < w_ && y < h_) px_[std::size_t(y) * w_ + x] = c;
  }
  std::uint32_t Get(int x, int y) const { return px_[std::size_t(y) * w_ + x]; }
  void Rect(int x, int y, int w, int h, std::uint32_t c) {
    for (int j = y; j < y + h; ++j)
      for (int i = x; i < x + w; ++i) Set(i, j, c);
  }
  // Draws the picture as the game does: key-colour pixels left out.
  void Draw(const Picture& p, int x, int y, int scale = 1, bool transparent = true) {
    std::uint32_t key = transparent ? KeyOf(p) : 0xFFFFFFFFu;
    for (int j = 0; j < p.h * scale; ++j)
      for (int i = 0; i < p.w * scale; ++i) {
        // Integer division repeats each source pixel as a square block: at scale 3, columns 0 to 2
        // all read source column 0.
        std::uint32_t c = p.At(i / scale, j / scale);
        if (c != key) Set(x + i, y + j, c);
      }
  }
  void Draw(const IconImage& im, int x, int y, int scale) {
    for (int j = 0; j < im.h * scale; ++j)
      for (int i = 0; i < im.w * scale; ++i) {
        std::size_t k = std::size_t(j / scale) * im.w + i / scale;
        // Icons carry a visibility entry per pixel, so no key colour is involved here.
        if (im.visible[k]) Set(x + i, y + j, im.px[k]);
      }
  }
  void Tile(const Picture& t, int x, int y, int w, int h, int scale = 1) {
    // The pattern starts at the area's own corner, not at the sheet's, so each backdrop shows the
    // tile from its first pixel.
    for (int j = 0; j < h; ++j)
      for (int i = 0; i < w; ++i) Set(x + i, y + j, t.At((i / scale) % t.w, (j / scale) % t.h));
  }
  void Checker(int x, int y, int w, int h) {
    for (int j = 0; j < h; ++j)
      for (int i = 0; i < w; ++i) Set(x + i, y + j, ((i / 6 + j / 6) % 2) ? 0x9A9A9A : 0xC8C8C8);
  }
  // Text with its top-left corner at (x, y); returns its width.
  int Text(int x, int y, const std::string& s, std::uint32_t colour, int px = 12, bool bold = false) {
    TextMask m = RenderText(bold ? "Liberation Sans:bold" : "Liberation Sans", px, s);
    V3 c = FromColor(colour);
    // Puts the mask's baselineY row at y + px + px / 4 whatever the mask's height, so labels of
    // one size line up: with px = 12 that is y + 15.
    int top = y + (px - m.baselineY) + px / 4;
    for (int j = 0; j < m.h; ++j)
      for (int i = 0; i < m.w; ++i) {
        float a = m.At(i, j);
        // These tests must come before Get, which does not clip. The left side is not tested, so x
        // must not be negative.
        if (a <= 0 || x + i >= w_ || top + j >= h_ || top + j < 0) continue;
        V3 under = FromColor(Get(x + i, top + j));
        Set(x + i, top + j, ToColor(Mix(under, c, a)));
      }
    return m.w;
  }
  void Save(const std::string& path) const {
    std::vector<std::uint32_t> rgba(px_.size());
    // The buffer's colours have an empty top byte; setting it makes the saved picture fully
    // opaque.
    for (std::size_t i = 0; i < px_.size(); ++i) rgba[i] = px_[i] | 0xFF000000u;
    WriteFile(path, EncodePng(w_, h_, rgba));
  }

 private:
  int w_, h_;
  std::vector<std::uint32_t> px_;
};

enum class Backdrop { Wall, Wood, Hammered, Window, Dark, Checker };

struct Item {
  std::string name;
  int scale;
  Backdrop back;
};

// Lays out labelled cells in rows.
class Layout {
 public:
  Layout(Sheet* s, const Catalogue& cat) : s_(s), cat_(cat) {}
  void Heading(const std::string& text) {
    NewRow();
    y_ += 10;
    s_->Text(kMargin, y_, text, 0xE8E0D0, 16, true);
    y_ += 28;
  }
  void Cell(int w, int h, const std::string& label, const std::function<void(int, int)>& draw) {
    const int pad = 8;
    int inner = std::max(w, RenderText("Liberation Sans", 11, label).w);
    int cellW = inner + 2 * pad;
    if (x_ + cellW > s_->W() - kMargin) NewRow();
    int cx = x_ + pad + (inner - w) / 2;
    draw(cx, y_);
    s_->Text(x_ + pad, y_ + h + 3, label, 0xC8C0B0, 11);
    x_ += cellW;
    rowH_ = std::max(rowH_, h + 22);
  }
  void DrawPicture(const Item& it) {
    const art::Picture& p = cat_.Get(it.name);
    int w = p.w * it.scale, h = p.h * it.scale;
    const int m = 4 * it.scale;  // a margin of backdrop around the picture
    std::string label =
        it.name + "  " + std::to_string(p.w) + "x" + std::to_string(p.h) + (p.depth == 8 ? " 8-bit" : "");
    Cell(w + 2 * m, h + 2 * m, label, [&](int x, int y) {
      FillBackdrop(it.back, x, y, w + 2 * m, h + 2 * m, it.scale);
      s_->Draw(p, x + m, y + m, it.scale, p.rule != KeyRule::None);
    });
  }
  void FillBackdrop(Backdrop b, int x, int y, int w, int h, int scale) {
    switch (b) {
      case Backdrop::Wall: s_->Tile(cat_.Get("ZLL"), x, y, w, h, scale); break;
      case Backdrop::Wood: s_->Tile(cat_.Get("LTP"), x, y, w, h, scale); break;
      case Backdrop::Hammered: s_->Tile(cat_.Get("HIG"), x, y, w, h, scale); break;
      case Backdrop::Window: s_->Rect(x, y, w, h, kWindowColour); break;
      case Backdrop::Dark: s_->Rect(x, y, w, h, 0x101010); break;
      case Backdrop::Checker: s_->Checker(x, y, w, h); break;
    }
  }
  void NewRow() {
    if (x_ > kMargin) y_ += rowH_;
    x_ = kMargin;
    rowH_ = 0;
  }
  int Bottom() {
    NewRow();
    return y_;
  }

 private:
  static constexpr int kMargin = 16;
  Sheet* s_;
  const Catalogue& cat_;
  int x_ = kMargin, y_ = 8, rowH_ = 0;
};

void DrawAll(Sheet& s, const Catalogue& cat, int* bottom) {
  Layout l(&s, cat);
  l.Heading("Boards (drawn transparent over the wall)");
  for (const char* n : {"SIM", "SID", "SIX", "SIG"}) l.DrawPicture({n, 1, Backdrop::Wall});
  l.Heading("Lit fields and the centre sphere");
  for (const char* n : {"GRN", "RT1", "GL1", "BL1", "BRAUN", "KREIS"}) l.DrawPicture({n, 1, Backdrop::Dark});
  for (const char* n : {"GRNG", "RT2", "GL2", "BL2", "BRAUNG", "SCHILD"}) l.DrawPicture({n, 1, Backdrop::Dark});
  l.Heading("Textures (each tiled 3 x 2 at its own size)");
  for (const char* n : {"ZLL", "LTP", "HIG"}) {
    const Picture& t = cat.Get(n);
    std::string label =
        std::string(n) + "  " + std::to_string(t.w) + "x" + std::to_string(t.h) + (t.depth == 8 ? " 8-bit" : "");
    l.Cell(t.w * 3, t.h * 2, label, [&](int x, int y) { s.Tile(t, x, y, t.w * 3, t.h * 2); });
  }
  l.Heading("Option icons (3x, over the wall)");
  for (const char* n : {"LS2", "LSP", "NOT", "NO2", "HND", "HN2", "WCK", "WCKG", "ZL4", "ZL5", "UHR", "UH2", "UH3",
                        "SYMF", "SYMG", "SYM5"})
    l.DrawPicture({n, 3, Backdrop::Wall});
  l.Heading("Switches, rail dot and arrow (3x, over the wood)");
  for (const char* n : {"SCHO", "MITT", "SCHU", "PUNKT", "PFL"}) l.DrawPicture({n, 3, Backdrop::Wood});
  l.Heading("Picture buttons (2x, up and down, over the window colour)");
  for (const char* n : {"AUS", "MINI", "WERK", "LISTE", "NO", "STRT", "OK2", "OK", "JA", "NEIN", "LOESCH"}) {
    l.DrawPicture({std::string(n) + "_UP", 2, Backdrop::Window});
    l.DrawPicture({std::string(n) + "_DOWN", 2, Backdrop::Window});
  }
  l.Heading("Cursors and program icons (3x)");
  auto icon = [&](const IconImage& im, const std::string& label, Backdrop b) {
    int m = 12;
    l.Cell(im.w * 3 + 2 * m, im.h * 3 + 2 * m, label, [&](int x, int y) {
      l.FillBackdrop(b, x, y, im.w * 3 + 2 * m, im.h * 3 + 2 * m, 3);
      s.Draw(im, x + m, y + m, 3);
      if (im.hotX || im.hotY || label.find("ORG") != std::string::npos) {
        // Mark the hot spot.
        for (int k = -5; k <= 5; ++k) {
          s.Set(x + m + im.hotX * 3 + 1 + k, y + m + im.hotY * 3 + 1, 0x0000FF);
          s.Set(x + m + im.hotX * 3 + 1, y + m + im.hotY * 3 + 1 + k, 0x0000FF);
        }
      }
    });
  };
  icon(cat.cursors.hand, "HND cursor, hot spot", Backdrop::Wall);
  icon(cat.cursors.arrow, "ORG cursor, hot spot", Backdrop::Wall);
  for (const IconImage& im : cat.mainIcon) icon(im, "MAINICON " + std::to_string(im.w), Backdrop::Checker);
  for (const IconImage& im : cat.zzzIcon) icon(im, "ZZZ " + std::to_string(im.w), Backdrop::Checker);
  *bottom = l.Bottom();
}

}  // namespace

void WriteContactSheet(const std::string& path, const Catalogue& cat) {
  // Lay out once to learn the height, then draw on a sheet of that size.
  int bottom = 0;
  {
    // The height here does not limit the result: drawing below it is clipped while the cursor
    // still moves on. The width must equal the final sheet's, or rows would break elsewhere.
    Sheet probe(1260, 4000, 0x262220);
    DrawAll(probe, cat, &bottom);
  }
  Sheet s(1260, bottom + 12, 0x262220);
  DrawAll(s, cat, &bottom);
  s.Save(path);
}

void WriteBoardLit(const std::string& path, const Catalogue& cat) {
  // Four boards as the window shows them: on the wall at their place, the
  // lit fields drawn transparent at their offsets.
  // Each cell is the left part of the window, the board at its place.
  const int cellW = 370, cellH = 388;
  Sheet s(cellW * 2 + 4, cellH * 2 + 4, 0x262220);
  struct Variant {
    const char* board;
    bool numbers;
    bool sphere;
    int lit;  // bit mask of the lit fields
    const char* label;
  };
  // Bit f lights entry f of kFields: 0x1F lights all five, 0x0F leaves out entry 4.
  const Variant vs[4] = {
      {"SIM", false, false, 0x1F, "colours, all five fields lit"},
      {"SIM", false, true, 0x0F, "colours, four fields lit, centre covered"},
      {"SIX", true, false, 0x1F, "numbers, all five fields lit"},
      {"SID", false, false, 0x00, "darkened board, idle"},
  };
  for (int k = 0; k < 4; ++k) {
    // Fills a 2 x 2 grid with gaps of 4 pixels: k = 3 gives column 1, row 1 and the corner (374,
    // 392).
    int ox = (k % 2) * (cellW + 4), oy = (k / 2) * (cellH + 4);
    s.Tile(cat.Get("ZLL"), ox, oy, cellW, cellH);
    int bx = ox + kBoardLeft, by = oy + kBoardTop;
    // The order matters, as later drawings cover earlier ones: wall, board, lit fields, then the
    // sphere.
    s.Draw(cat.Get(vs[k].board), bx, by);
    for (int f = 0; f < 5; ++f) {
      if (!(vs[k].lit & (1 << f))) continue;
      const FieldPlace& fp = kFields[f];
      // Field places are relative to the board's corner, so they are added to bx and by; the
      // numbers variant takes the grey pictures.
      s.Draw(cat.Get(vs[k].numbers ? fp.greyName : fp.colourName), bx + fp.x, by + fp.y);
    }
    if (vs[k].sphere) s.Draw(cat.Get("KREIS"), bx + kKreisX, by + kKreisY);
    s.Text(ox + 12, oy + 22, vs[k].label, 0xF0E8D8, 13, true);
  }
  s.Save(path);
}

}  // namespace art
