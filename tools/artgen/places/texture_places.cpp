// quorlx_texture_places: where the main background's seams and rivets may
// lie. The tile ZLL repeats every 70 pixels from the window's corner, so a
// tile pixel shows at every window pixel congruent to it; a seam or rivet
// there shows under every caption and icon that covers one of those window
// pixels. The tool builds the window as the game does (headless), takes the
// places of what is drawn (the ink box of every caption in every text it
// takes, also of the texts shown only during a game, the pictures of the
// option icons) and
//
//   quorlx_texture_places --search   tries every plate per tile with rivets
//                                    in its corners or at its ends and lists
//                                    the best that keep the icon column, "Am
//                                    Zug?" and "Felder" clear; it also says
//                                    which places a seam the whole length of
//                                    the tile would run under.
//   quorlx_texture_places [--check]  draws ZLL with its layout, with and
//                                    without seams and rivets, and reports
//                                    which places the changed pixels touch;
//                                    fails when any but the tone set's
//                                    caption and the level text is touched.
#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "app/Unit1.h"
#include "toolkit/Forms.h"
#include "toolkit/Resources.h"
#include "backends/headless/HeadlessBackend.h"
#include "tools/artgen/plates.h"

namespace {

constexpr int T = art::kWallTile;

struct Box {
  int x0, y0, x1, y1;  // right and bottom edges outside
};

// Ranks: 0 the places that must stay clear, then the others in the order
// they are cleared when not every one can be.
struct Place {
  std::string name;
  int rank;
  std::vector<Box> boxes;
};

// The ink box of a label for each of its texts: the window pixels that
// differ from the bare background within the label's bounds.
std::vector<Box> InkBoxes(TLabel* label, const std::vector<std::string>& texts) {
  std::vector<Box> out;
  TBitmap* bg = Unit1::FormQuorl->hig->Picture();
  const int W = Unit1::FormQuorl->Width();
  for (const std::string& t : texts) {
    label->SetCaption(t);
    Application->ProcessMessages();
    const auto& frame = Application->Frame();
    Box b{1 << 20, 1 << 20, -1, -1};
    for (int y = label->Top(); y < label->Top() + label->Height(); ++y)
      for (int x = label->Left(); x < label->Left() + label->Width(); ++x)
        if ((frame[std::size_t(y) * W + x] & 0xFFFFFF) != (bg->Pixel(x, y) & 0xFFFFFF)) {
          b.x0 = std::min(b.x0, x);
          b.y0 = std::min(b.y0, y);
          b.x1 = std::max(b.x1, x + 1);
          b.y1 = std::max(b.y1, y + 1);
        }
    if (b.x1 > b.x0) out.push_back(b);
  }
  return out;
}

// The same for a label that shows only during a game or a display: the
// pixels it changes when shown, where the bare background lies beneath it
// (over the board the background does not show).
std::vector<Box> ShownInkBoxes(TLabel* label, const std::vector<std::string>& texts) {
  std::vector<Box> out;
  TBitmap* bg = Unit1::FormQuorl->hig->Picture();
  const int W = Unit1::FormQuorl->Width();
  const bool was = label->Visible();
  for (const std::string& t : texts) {
    label->SetCaption(t);
    label->SetVisible(true);
    Application->ProcessMessages();
    const std::vector<std::uint32_t> shown = Application->Frame();
    label->SetVisible(false);
    Application->ProcessMessages();
    const auto& hidden = Application->Frame();
    Box b{1 << 20, 1 << 20, -1, -1};
    for (int y = std::max(label->Top(), 0); y < label->Top() + label->Height(); ++y)
      for (int x = std::max(label->Left(), 0); x < label->Left() + label->Width(); ++x) {
        const std::size_t i = std::size_t(y) * W + x;
        if (i >= hidden.size() || (hidden[i] & 0xFFFFFF) != (bg->Pixel(x, y) & 0xFFFFFF)) continue;
        if ((shown[i] & 0xFFFFFF) == (hidden[i] & 0xFFFFFF)) continue;
        b.x0 = std::min(b.x0, x);
        b.y0 = std::min(b.y0, y);
        b.x1 = std::max(b.x1, x + 1);
        b.y1 = std::max(b.y1, y + 1);
      }
    if (b.x1 > b.x0) out.push_back(b);
  }
  label->SetVisible(was);
  Application->ProcessMessages();
  return out;
}

Box Bounds(TControl* c) { return {c->Left(), c->Top(), c->Left() + c->Width(), c->Top() + c->Height()}; }

std::vector<Place> WindowPlaces() {
  auto* f = Unit1::FormQuorl;
  std::vector<Place> places;
  places.push_back({"icon column", 0, {}});
  for (TImage* icon : {f->lautsp, f->hnd, f->fuenf, f->uhr, f->neu}) places.back().boxes.push_back(Bounds(icon));
  places.push_back({"Am Zug?", 0, InkBoxes(f->LabelC, {"  Am Zug?", "Am Zug?", "  Spieler", "Computer"})});
  places.push_back({"Felder", 0, InkBoxes(f->Label5, {"Felder"})});
  places.push_back({"Ein/Aus", 1, InkBoxes(f->Label3, {"Ein", "Aus"})});
  places.push_back({"T\xC3\xB6ne/Bellen/Klingel", 1, InkBoxes(f->Label4, {"T\xC3\xB6ne", "Bellen", "Klingel"})});
  places.push_back({"Langsam/Dynamik/Schnell", 1, InkBoxes(f->Label6, {"Langsam", "Dynamik", "Schnell"})});
  places.push_back({"Farben/Zahlen", 1, InkBoxes(f->Label16, {"Farben", "Zahlen"})});
  Place title{"QuorlX", 2, InkBoxes(f->Label1, {"QuorlX"})};
  for (const Box& b : InkBoxes(f->Label2, {"QuorlX"})) title.boxes.push_back(b);
  places.push_back(title);
  places.push_back({"Punkte:", 3, InkBoxes(f->Label11, {"Punkte:"})});
  std::vector<std::string> scores;
  for (int s = 0; s <= 91; ++s) scores.push_back(std::to_string(s));
  places.push_back({"score", 4, InkBoxes(f->pu, scores)});
  std::vector<std::string> levels;
  for (int l = 1; l <= 13; ++l) levels.push_back("Stufe " + std::to_string(l));
  places.push_back({"Stufe N", 1, ShownInkBoxes(f->level, levels)});
  Place shows{"display texts", 4, {}};
  for (TLabel* l : {f->achtung, f->acht2, f->gew, f->gew2, f->leider, f->falsch})
    for (const Box& b : ShownInkBoxes(l, {l->Caption()})) shows.boxes.push_back(b);
  places.push_back(shows);
  places.push_back({"version line", 5, InkBoxes(f->Label10, {f->Label10->Caption()})});
  return places;
}

// Tile pixels each place covers, one bit per place.
using Mask = std::uint32_t;
struct Torus {
  std::array<Mask, T * T> m{};
  Mask At(int u, int v) const { return m[std::size_t(((v % T) + T) % T) * T + ((u % T) + T) % T]; }
};

Torus Cover(const std::vector<Place>& places) {
  Torus t;
  for (std::size_t i = 0; i < places.size(); ++i)
    for (const Box& b : places[i].boxes)
      for (int y = b.y0; y < b.y1; ++y)
        for (int x = b.x0; x < b.x1; ++x) t.m[std::size_t(y % T) * T + x % T] |= Mask(1) << i;
  return t;
}

// Rectangle queries on the torus: for each place a count table over a
// 2 x 2 copy of the tile, so a box that runs over an edge is one query.
struct Counts {
  std::vector<std::array<int, (2 * T + 1) * (2 * T + 1)>> sum;
  explicit Counts(const Torus& t, std::size_t n) : sum(n) {
    for (std::size_t i = 0; i < n; ++i) {
      auto& s = sum[i];
      s.fill(0);
      for (int y = 0; y < 2 * T; ++y)
        for (int x = 0; x < 2 * T; ++x)
          s[std::size_t(y + 1) * (2 * T + 1) + x + 1] =
              ((t.At(x, y) >> i) & 1) + s[std::size_t(y) * (2 * T + 1) + x + 1] +
              s[std::size_t(y + 1) * (2 * T + 1) + x] - s[std::size_t(y) * (2 * T + 1) + x];
    }
  }
  // Cells of place i in the box [x0, x1) x [y0, y1), 0 <= x0, y0 < T, sides <= T.
  int In(std::size_t i, int x0, int y0, int x1, int y1) const {
    const auto& s = sum[i];
    auto at = [&](int x, int y) { return s[std::size_t(y) * (2 * T + 1) + x]; };
    return at(x1, y1) - at(x0, y1) - at(x1, y0) + at(x0, y0);
  }
  Mask Touched(int x0, int y0, int w, int h) const {
    x0 = ((x0 % T) + T) % T;
    y0 = ((y0 % T) + T) % T;
    Mask m = 0;
    for (std::size_t i = 0; i < sum.size(); ++i)
      if (In(i, x0, y0, x0 + w, y0 + h)) m |= Mask(1) << i;
    return m;
  }
};

// The places a plate's edge touches: its bevel ring and its shadow.
Mask PlateTouches(const Counts& c, const art::PlateRect& p) {
  const int b = art::kPlateBevel, s = art::kPlateShadow;
  Mask m = 0;
  m |= c.Touched(p.x, p.y, p.w, b);                    // top ring
  m |= c.Touched(p.x, p.y + p.h - b, p.w + s, b + s);  // bottom ring and shadow
  m |= c.Touched(p.x, p.y, b, p.h);                    // left ring
  m |= c.Touched(p.x + p.w - b, p.y + s, b + s, p.h);  // right ring and shadow
  return m;
}

Mask RivetTouches(const Counts& c, const art::RivetPlace& r) {
  const int n = art::kRivetBefore + art::kRivetAfter + 1;
  return c.Touched(r.x - art::kRivetBefore, r.y - art::kRivetBefore, n, n);
}

// Rivets clear of a plate's bevel by a pixel: in its four corners, or one
// at each end halfway up.
enum class Rivets { Corners, Ends };
std::vector<art::RivetPlace> PlateRivets(const art::PlateRect& p, Rivets kind) {
  const int in = art::kPlateBevel + 1 + art::kRivetBefore;
  const int l = p.x + in, t = p.y + in;
  const int r = p.x + p.w - 1 - art::kPlateBevel - 1 - art::kRivetAfter;
  const int b = p.y + p.h - 1 - art::kPlateBevel - 1 - art::kRivetAfter;
  if (kind == Rivets::Corners) return {{l, t}, {r, t}, {l, b}, {r, b}};
  const int m = (t + b) / 2;
  return {{l, m}, {r, m}};
}

std::string Names(const std::vector<Place>& places, Mask m) {
  std::string s;
  for (std::size_t i = 0; i < places.size(); ++i)
    if (m & (Mask(1) << i)) s += (s.empty() ? "" : ", ") + places[i].name;
  return s.empty() ? "none" : s;
}

void PrintPlaces(const std::vector<Place>& places) {
  for (const Place& p : places) {
    std::printf("  %-26s rank %d:", p.name.c_str(), p.rank);
    for (const Box& b : p.boxes) std::printf(" %d,%d-%d,%d", b.x0, b.y0, b.x1, b.y1);
    std::printf("\n");
  }
}

// Why no seam runs the whole width or height of the tile: for each row
// (column) of the tile, the places a full-length seam band there touches.
void FullSeams(const std::vector<Place>& places, const Counts& c) {
  const int band = 2 * art::kPlateBevel + art::kPlateShadow;
  std::map<Mask, int> rows, cols;
  for (int v = 0; v < T; ++v) ++rows[c.Touched(0, v, T, band)];
  for (int u = 0; u < T; ++u) ++cols[c.Touched(u, 0, band, T)];
  std::printf("full-width seams (band of %d rows), by the places they touch:\n", band);
  for (const auto& [m, n] : rows) std::printf("  %2d rows: %s\n", n, Names(places, m).c_str());
  std::printf("full-height seams (band of %d columns):\n", band);
  for (const auto& [m, n] : cols) std::printf("  %2d columns: %s\n", n, Names(places, m).c_str());
}

int Search(const std::vector<Place>& places) {
  Torus t = Cover(places);
  Counts c(t, places.size());
  FullSeams(places, c);
  // For each set of touched places, the largest plate.
  struct Best {
    art::PlateRect p;
    Rivets rivets = Rivets::Corners;
    int area = 0;
  };
  std::map<Mask, Best> best;
  const int edge = art::kPlateBevel + 1, rivet = art::kRivetBefore + art::kRivetAfter + 1;
  for (Rivets kind : {Rivets::Corners, Rivets::Ends}) {
    const int minW = 2 * (edge + rivet), minH = kind == Rivets::Corners ? minW : 2 * edge + rivet;
    for (int y = 0; y < T; ++y)
      for (int x = 0; x < T; ++x)
        for (int h = minH; h <= T - art::kPlateShadow; ++h)
          for (int w = minW; w <= T - art::kPlateShadow; ++w) {
            art::PlateRect p{x, y, w, h};
            Mask m = PlateTouches(c, p);
            for (const art::RivetPlace& r : PlateRivets(p, kind)) m |= RivetTouches(c, r);
            Best& b = best[m];
            if (w * h > b.area) b = {p, kind, w * h};
          }
  }
  // The sets that keep every rank-0 place clear, best first: the most
  // places clear, then the better ranks clear, then the larger plate.
  Mask must = 0;
  for (std::size_t i = 0; i < places.size(); ++i)
    if (places[i].rank == 0) must |= Mask(1) << i;
  auto key = [&](Mask touched, int area) {
    std::vector<int> k;
    int clear = 0;
    for (std::size_t i = 0; i < places.size(); ++i) clear += !(touched & (Mask(1) << i));
    k.push_back(clear);
    for (int rank = 1; rank <= 5; ++rank) {
      int n = 0;
      for (std::size_t i = 0; i < places.size(); ++i) n += places[i].rank == rank && !(touched & (Mask(1) << i));
      k.push_back(n);
    }
    k.push_back(area);
    return k;
  };
  std::vector<std::pair<Mask, Best>> ok;
  for (const auto& [m, b] : best)
    if (!(m & must)) ok.push_back({m, b});
  std::sort(ok.begin(), ok.end(),
            [&](const auto& a, const auto& b) { return key(a.first, a.second.area) > key(b.first, b.second.area); });
  std::printf(
      "one plate per tile with rivets in its corners or at its ends, keeping the icon column, \"Am Zug?\" and "
      "\"Felder\" clear,\n"
      "best first (%zu sets of touched places in all):\n",
      best.size());
  for (std::size_t i = 0; i < ok.size() && i < 12; ++i) {
    const Best& b = ok[i].second;
    std::printf("  plate %2d,%2d %2d x %2d, rivets %s: touches %s\n", b.p.x, b.p.y, b.p.w, b.p.h,
                b.rivets == Rivets::Corners ? "in the corners" : "at the ends", Names(places, ok[i].first).c_str());
  }
  return 0;
}

int Check(const std::vector<Place>& places) {
  const art::Picture with = art::DrawWall(art::WallLayout(), true);
  const art::Picture without = art::DrawWall(art::WallLayout(), false);
  Torus t = Cover(places);
  Mask touched = 0;
  for (int v = 0; v < T; ++v)
    for (int u = 0; u < T; ++u)
      if (with.At(u, v) != without.At(u, v)) touched |= t.At(u, v);
  // Every place must stay clear but the tone set's caption and the level
  // text, which share their rows of the tile: with all the others clear, no
  // plate with an edge and a rivet fits anywhere else in the tile (see
  // --search).
  Mask allowed = 0, clear = 0;
  for (std::size_t i = 0; i < places.size(); ++i) {
    if (places[i].name == "T\xC3\xB6ne/Bellen/Klingel" || places[i].name == "Stufe N") allowed |= Mask(1) << i;
    if (!(touched & (Mask(1) << i))) clear |= Mask(1) << i;
  }
  std::printf("clear of seams and rivets: %s\n", Names(places, clear).c_str());
  std::printf("touched: %s\n", Names(places, touched).c_str());
  return (touched & ~allowed) ? 1 : 0;
}

}  // namespace

int main(int argc, char** argv) {
  bool search = argc > 1 && std::strcmp(argv[1], "--search") == 0;
  InitPlatform(std::make_unique<HeadlessBackend>());
  RegisterEmbeddedResources();
  Application->SetTitle("QuorlX");
  Application->CreateForm(Unit1::FormQuorl);
  Application->ProcessMessages();
  std::vector<Place> places = WindowPlaces();
  ShutdownPlatform();
  std::printf("places (ink boxes of the texts, pictures of the icons):\n");
  PrintPlaces(places);
  return search ? Search(places) : Check(places);
}
