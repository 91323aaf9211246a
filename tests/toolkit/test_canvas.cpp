// Pixel rules of the canvas and the bitmap: lines, rectangles, fills,
// transparent drawing, copies, clipping and change notifications.
#include <gtest/gtest.h>

#include <set>
#include <utility>
#include <vector>

#include "toolkit/Graphics.h"

namespace {

constexpr TColor kPen = 0x102030;
constexpr TColor kBrush = 0x405060;

// A white bitmap of the given size.
std::unique_ptr<TBitmap> Blank(int w, int h) {
  auto b = std::make_unique<TBitmap>();
  b->SetSize(w, h);
  return b;
}

using Points = std::set<std::pair<int, int>>;

// The points of the bitmap that have the colour.
Points PointsOf(const TBitmap& b, TColor c) {
  Points out;
  for (int y = 0; y < b.Height(); ++y)
    for (int x = 0; x < b.Width(); ++x)
      if (b.Pixel(x, y) == c) out.insert({x, y});
  return out;
}

Points Span(int x0, int x1, int y0, int y1) {  // inclusive bounds
  Points out;
  for (int y = y0; y <= y1; ++y)
    for (int x = x0; x <= x1; ++x) out.insert({x, y});
  return out;
}

}  // namespace

TEST(CanvasLine, StartPointDrawnEndPointLeftOut) {
  struct Case {
    TPoint from, to;
    Points expected;
  };
  const Case cases[] = {
      {{2, 1}, {6, 1}, Span(2, 5, 1, 1)},                  // rightwards
      {{6, 1}, {2, 1}, Span(3, 6, 1, 1)},                  // leftwards
      {{3, 0}, {3, 5}, Span(3, 3, 0, 4)},                  // downwards
      {{3, 5}, {3, 0}, Span(3, 3, 1, 5)},                  // upwards
      {{0, 0}, {3, 3}, {{0, 0}, {1, 1}, {2, 2}}},          // diagonal
      {{4, 4}, {4, 4}, {}},                                // no length, no pixel
      {{0, 0}, {4, 2}, {{0, 0}, {1, 0}, {2, 1}, {3, 1}}},  // shallow slope
      {{-3, 2}, {3, 2}, Span(0, 2, 2, 2)},                 // clipped at the left edge
  };
  for (const Case& c : cases) {
    auto b = Blank(10, 8);
    TCanvas* cv = b->Canvas();
    cv->Pen.Color = kPen;
    cv->MoveTo(c.from.X, c.from.Y);
    cv->LineTo(c.to.X, c.to.Y);
    EXPECT_EQ(PointsOf(*b, kPen), c.expected) << c.from.X << "," << c.from.Y << " -> " << c.to.X << "," << c.to.Y;
    EXPECT_EQ(cv->PenPos(), c.to);
  }
}

TEST(CanvasLine, BevelRingsMeetWithoutGapsOrOverlaps) {
  // Two rings of a bevelled frame drawn as the window's frame draws them:
  // light top and left, then shadow right and bottom, each a MoveTo and
  // two LineTos. The colours must own exactly their edges, corners included.
  const int w = 11, h = 8;  // client width - 1, client height - 1
  auto b = Blank(w + 1, h + 1);
  TCanvas* cv = b->Canvas();
  const TColor light = 0xAAAAAA, shadow = 0x333333;
  cv->Pen.Color = light;
  cv->MoveTo(w, 0);
  cv->LineTo(0, 0);
  cv->LineTo(0, h);
  cv->Pen.Color = shadow;
  cv->MoveTo(w, 0);
  cv->LineTo(w, h);
  cv->LineTo(-1, h);
  Points lightExpected = Span(0, w - 1, 0, 0);
  for (const auto& p : Span(0, 0, 0, h - 1)) lightExpected.insert(p);
  Points shadowExpected = Span(w, w, 0, h - 1);
  for (const auto& p : Span(0, w, h, h)) shadowExpected.insert(p);
  EXPECT_EQ(PointsOf(*b, light), lightExpected);
  EXPECT_EQ(PointsOf(*b, shadow), shadowExpected);
}

TEST(CanvasRectangle, OutlineAndFillLeaveOutRightAndBottomEdges) {
  auto b = Blank(500, 388);
  TCanvas* cv = b->Canvas();
  cv->Pen.Color = kPen;
  cv->Brush.Color = kBrush;
  cv->Rectangle(118, 81, 382, 300);
  struct Probe {
    int x, y;
    TColor colour;
  };
  const Probe probes[] = {
      {118, 81, kPen},    {381, 81, kPen},    {118, 299, kPen},    {381, 299, kPen},
      {250, 81, kPen},    {250, 299, kPen},   {118, 200, kPen},    {381, 200, kPen},
      {119, 82, kBrush},  {380, 298, kBrush}, {250, 200, kBrush},  {117, 81, clWhite},
      {382, 81, clWhite}, {118, 80, clWhite}, {118, 300, clWhite}, {382, 300, clWhite},
  };
  for (const Probe& p : probes) EXPECT_EQ(b->Pixel(p.x, p.y), p.colour) << p.x << "," << p.y;
  EXPECT_EQ(PointsOf(*b, kPen).size(), 2u * 264 + 2u * 219 - 4);
}

TEST(CanvasRectangle, ClearBrushDrawsOnlyTheOutline) {
  auto b = Blank(6, 6);
  TCanvas* cv = b->Canvas();
  cv->Pen.Color = kPen;
  cv->Brush.Style = bsClear;
  cv->Rectangle(0, 0, 5, 4);
  EXPECT_EQ(b->Pixel(2, 2), clWhite);
  EXPECT_EQ(b->Pixel(4, 3), kPen);
  EXPECT_EQ(b->Pixel(5, 4), clWhite);
}

TEST(CanvasFillRect, LeavesOutRightAndBottomAndStaysInsideTheBitmap) {
  auto b = Blank(6, 5);
  TCanvas* cv = b->Canvas();
  cv->Brush.Color = kBrush;
  cv->FillRect(Rect(1, 1, 4, 3));
  EXPECT_EQ(PointsOf(*b, kBrush), Span(1, 3, 1, 2));
  cv->FillRect(Rect(-10, -10, 100, 100));  // clipped, no writes outside
  EXPECT_EQ(PointsOf(*b, kBrush).size(), 30u);
}

TEST(CanvasSurface, OriginAndClipDecideWhereTheCanvasDraws) {
  // A control's canvas: its (0, 0) at (2, 3) of a 10 x 10 store, clipped
  // to its visible 4 x 3 part.
  std::vector<std::uint32_t> store(100, clWhite);
  TCanvas cv;
  EXPECT_FALSE(cv.HasSurface());
  EXPECT_EQ(cv.Pixel(0, 0), clInvalid);
  TSurface s;
  s.pixels = store.data();
  s.stride = s.width = s.height = 10;
  s.origin = Point(2, 3);
  s.clip = Rect(0, 0, 4, 3);
  cv.SetSurface(s);
  EXPECT_TRUE(cv.HasSurface());
  EXPECT_EQ(cv.ClipRect(), Rect(0, 0, 4, 3));
  cv.Brush.Color = kBrush;
  cv.FillRect(Rect(-5, -5, 50, 50));
  int filled = 0;
  for (int y = 0; y < 10; ++y)
    for (int x = 0; x < 10; ++x)
      if (store[y * 10 + x] == kBrush) {
        ++filled;
        EXPECT_TRUE(x >= 2 && x < 6 && y >= 3 && y < 6) << x << "," << y;
      }
  EXPECT_EQ(filled, 12);
  EXPECT_EQ(cv.Pixel(3, 2), kBrush);
  EXPECT_EQ(cv.Pixel(4, 0), clInvalid);
  EXPECT_EQ(cv.Pixel(-1, 0), clInvalid);

  // A clip reaching past the store is cut to the pixels that exist.
  s.origin = Point(8, 8);
  s.clip = Rect(-2, -2, 10, 10);
  cv.SetSurface(s);
  EXPECT_EQ(cv.ClipRect(), Rect(-2, -2, 2, 2));
  cv.ClearSurface();
  EXPECT_FALSE(cv.HasSurface());
}

TEST(CanvasPixel, ReadsAndWritesInsideOnly) {
  auto b = Blank(3, 2);
  TCanvas* cv = b->Canvas();
  cv->SetPixel(2, 1, kPen);
  cv->SetPixel(3, 1, kPen);  // outside: ignored
  EXPECT_EQ(cv->Pixel(2, 1), kPen);
  EXPECT_EQ(b->Pixel(2, 1), kPen);
  EXPECT_EQ(cv->Pixel(3, 1), clInvalid);
  EXPECT_EQ(cv->Pixel(0, -1), clInvalid);
  EXPECT_EQ(b->Pixel(-1, 0), clInvalid);
}

namespace {

// A 3 x 2 picture: top row A B A, bottom row K A K (K at the bottom left).
constexpr TColor A = 0x0000FF, B = 0x00FF00, K = 0x0066FF;
std::unique_ptr<TBitmap> Sprite() {
  auto b = Blank(3, 2);
  const TColor px[2][3] = {{A, B, A}, {K, A, K}};
  for (int y = 0; y < 2; ++y)
    for (int x = 0; x < 3; ++x) b->SetPixel(x, y, px[y][x]);
  return b;
}

}  // namespace

TEST(CanvasDraw, TransparentBitmapLeavesOutItsKeyColour) {
  struct Case {
    const char* name;
    bool transparent;
    bool fix;
    TColor fixed;
    Points untouched;  // target points (of the 3 x 2 area at 1, 1) left as they were
  };
  const Case cases[] = {
      {"opaque", false, false, 0, {}},
      {"bottom-left key", true, false, 0, {{1, 2}, {3, 2}}},
      {"fixed key", true, true, A, {{1, 1}, {3, 1}, {2, 2}}},
      {"fixed key absent from the picture", true, true, 0x123456, {}},
  };
  for (const Case& c : cases) {
    auto sprite = Sprite();
    sprite->SetTransparent(c.transparent);
    if (c.fix) sprite->SetTransparentColor(c.fixed);
    EXPECT_EQ(sprite->TransparentColor(), c.fix ? c.fixed : K) << c.name;
    auto target = Blank(5, 4);
    target->Canvas()->Brush.Color = kBrush;
    target->Canvas()->FillRect(Rect(0, 0, 5, 4));
    target->Canvas()->Draw(1, 1, sprite.get());
    for (int y = 0; y < 2; ++y)
      for (int x = 0; x < 3; ++x) {
        const bool keep = c.untouched.count({x + 1, y + 1}) > 0;
        EXPECT_EQ(target->Pixel(x + 1, y + 1), keep ? kBrush : sprite->Pixel(x, y)) << c.name << " " << x << "," << y;
      }
    EXPECT_EQ(PointsOf(*target, kBrush).size(), 20u - 6u + c.untouched.size()) << c.name;
  }
}

TEST(CanvasDraw, ClipsAtTheEdgesAndDrawsOntoItself) {
  auto target = Blank(4, 3);
  auto sprite = Sprite();
  target->Canvas()->Draw(2, 2, sprite.get());    // only the top-left 2 x 1 lands
  target->Canvas()->Draw(-2, -1, sprite.get());  // only the bottom-right pixel lands
  EXPECT_EQ(target->Pixel(2, 2), A);
  EXPECT_EQ(target->Pixel(3, 2), B);
  EXPECT_EQ(target->Pixel(0, 0), K);
  EXPECT_EQ(PointsOf(*target, clWhite).size(), 9u);

  // Drawing a bitmap on its own canvas reads the picture as it was.
  sprite->Canvas()->Draw(1, 0, sprite.get());
  EXPECT_EQ(sprite->Pixel(1, 0), A);
  EXPECT_EQ(sprite->Pixel(2, 0), B);
  EXPECT_EQ(sprite->Pixel(2, 1), A);
}

// Rows are drawn several pixels at a time with the rest one by one: every
// width and every place of a row must land the same.
TEST(CanvasDraw, EveryWidthAndOffsetLandsPixelForPixel) {
  constexpr TColor key = 0x00FF66;
  for (int w = 1; w <= 13; ++w)
    for (int keyed = 0; keyed < 2; ++keyed)
      for (int at = -2; at <= 1; ++at) {
        TBitmap sprite;
        sprite.SetSize(w, 2);
        for (int y = 0; y < 2; ++y)
          for (int x = 0; x < w; ++x) sprite.SetPixel(x, y, (x + y) % 3 == 1 ? key : 0x010203 * (x + 1) + y);
        sprite.SetTransparent(keyed == 1);
        sprite.SetTransparentColor(key);
        auto target = Blank(w + 3, 3);
        target->Canvas()->Brush.Color = kBrush;
        target->Canvas()->FillRect(Rect(0, 0, w + 3, 3));
        target->Canvas()->Draw(at, 1, &sprite);
        for (int y = 0; y < 3; ++y)
          for (int x = 0; x < w + 3; ++x) {
            const int sx = x - at, sy = y - 1;
            TColor want = kBrush;
            if (sx >= 0 && sx < w && sy >= 0 && sy < 2 && !(keyed && sprite.Pixel(sx, sy) == key))
              want = sprite.Pixel(sx, sy);
            EXPECT_EQ(target->Pixel(x, y), want)
                << "width " << w << " keyed " << keyed << " at " << at << ": " << x << "," << y;
          }
      }
}

TEST(CanvasCopyRect, CopiesAndScalesByNearestPixel) {
  auto source = Sprite();
  auto target = Blank(8, 6);
  TCanvas* cv = target->Canvas();
  cv->CopyRect(Rect(0, 0, 3, 2), *source->Canvas(), Rect(0, 0, 3, 2));
  for (int y = 0; y < 2; ++y)
    for (int x = 0; x < 3; ++x) EXPECT_EQ(target->Pixel(x, y), source->Pixel(x, y));

  // Doubled: every source pixel becomes a 2 x 2 block.
  cv->CopyRect(Rect(2, 2, 8, 6), *source->Canvas(), Rect(0, 0, 3, 2));
  for (int y = 0; y < 4; ++y)
    for (int x = 0; x < 6; ++x) EXPECT_EQ(target->Pixel(2 + x, 2 + y), source->Pixel(x / 2, y / 2)) << x << "," << y;

  // A part of a larger picture: the best-list cut-out is such a copy.
  auto part = Blank(2, 1);
  part->Canvas()->CopyRect(Rect(0, 0, 2, 1), *source->Canvas(), Rect(1, 1, 3, 2));
  EXPECT_EQ(part->Pixel(0, 0), A);
  EXPECT_EQ(part->Pixel(1, 0), K);
}

TEST(CanvasCopyRect, OverlappingCopyWithinOneBitmapReadsTheSourceFirst) {
  auto b = Blank(4, 1);
  const TColor row[4] = {0x01, 0x02, 0x03, 0x04};
  for (int x = 0; x < 4; ++x) b->SetPixel(x, 0, row[x]);
  b->Canvas()->CopyRect(Rect(1, 0, 4, 1), *b->Canvas(), Rect(0, 0, 3, 1));
  EXPECT_EQ(b->Pixel(1, 0), 0x01u);
  EXPECT_EQ(b->Pixel(2, 0), 0x02u);
  EXPECT_EQ(b->Pixel(3, 0), 0x03u);
}

TEST(Bitmap, NewPixelsAreWhiteAndOldOnesStay) {
  TBitmap b;
  EXPECT_TRUE(b.Empty());
  b.SetSize(2, 2);
  EXPECT_EQ(PointsOf(b, clWhite).size(), 4u);
  b.SetPixel(1, 1, kPen);
  b.SetSize(3, 3);
  EXPECT_EQ(b.Pixel(1, 1), kPen);
  EXPECT_EQ(PointsOf(b, clWhite).size(), 8u);
  b.SetWidth(1);
  EXPECT_EQ(b.Width(), 1);
  EXPECT_EQ(b.Height(), 3);
  EXPECT_EQ(PointsOf(b, clWhite).size(), 3u);
}

TEST(Bitmap, CanvasFollowsTheBitmapWhenItIsResized) {
  TBitmap b;
  TCanvas* cv = b.Canvas();
  cv->Brush.Color = kBrush;
  cv->FillRect(Rect(0, 0, 5, 5));  // an empty bitmap takes no drawing
  EXPECT_TRUE(b.Empty());
  b.SetSize(2, 2);
  cv->FillRect(Rect(0, 0, 5, 5));
  b.SetSize(40, 30);  // moves the pixels to a new buffer
  cv->SetPixel(39, 29, kPen);
  EXPECT_EQ(b.Pixel(39, 29), kPen);
  EXPECT_EQ(b.Pixel(1, 1), kBrush);
  EXPECT_EQ(cv->ClipRect(), Rect(0, 0, 40, 30));
}

TEST(Bitmap, DrawingRaisesTheChangeEventsOfCanvasAndBitmap) {
  auto b = Blank(4, 4);
  int canvasChanges = 0, bitmapChanges = 0;
  b->Canvas()->OnChange = [&] { ++canvasChanges; };
  b->OnChange = [&] { ++bitmapChanges; };
  TCanvas* cv = b->Canvas();
  cv->FillRect(Rect(0, 0, 2, 2));
  cv->MoveTo(0, 3);
  cv->LineTo(3, 3);
  cv->Rectangle(0, 0, 3, 3);
  EXPECT_EQ(canvasChanges, 3);
  EXPECT_EQ(bitmapChanges, 3);
  b->SetSize(5, 5);
  b->SetSize(5, 5);  // no change, no event
  EXPECT_EQ(bitmapChanges, 4);
}

TEST(Bitmap, AssignCopiesPictureAndTransparency) {
  auto source = Sprite();
  source->SetTransparent(true);
  source->SetTransparentColor(B);
  TBitmap copy;
  copy.Assign(source.get());
  EXPECT_EQ(copy.Width(), 3);
  EXPECT_EQ(copy.Height(), 2);
  for (int y = 0; y < 2; ++y)
    for (int x = 0; x < 3; ++x) EXPECT_EQ(copy.Pixel(x, y), source->Pixel(x, y));
  EXPECT_TRUE(copy.Transparent());
  EXPECT_EQ(copy.TransparentColor(), B);
  // The copy owns its pixels.
  source->SetPixel(0, 0, kPen);
  EXPECT_EQ(copy.Pixel(0, 0), A);

  TBitmap empty;
  copy.Assign(&empty);
  EXPECT_TRUE(copy.Empty());
  copy.Assign(source.get());
  copy.Assign(nullptr);
  EXPECT_TRUE(copy.Empty());
  EXPECT_EQ(copy.Pixel(0, 0), clInvalid);
}

TEST(Bitmap, AutomaticKeyColourFollowsTheBottomLeftPixel) {
  auto b = Sprite();
  EXPECT_EQ(b->TransparentColor(), K);
  b->SetPixel(0, 1, B);
  EXPECT_EQ(b->TransparentColor(), B);
  b->SetTransparentColor(A);
  b->SetPixel(0, 1, K);
  EXPECT_EQ(b->TransparentColor(), A);
}
