// Text with the real fonts: widths of the layout's labels, smooth glyphs,
// backgrounds, prefix underlines and word wrap.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "toolkit/Graphics.h"

namespace {

TFont MakeFont(const char* name, int height, bool bold) {
  TFont f;
  f.SetName(name);
  f.SetHeight(height);
  f.SetBold(bold);
  return f;
}

std::unique_ptr<TBitmap> Blank(int w, int h) {
  auto b = std::make_unique<TBitmap>();
  b->SetSize(w, h);
  return b;
}

// The box of the pixels that differ from the colour; empty when none does.
TRect InkBox(const TBitmap& b, TColor background, const TRect& within) {
  TRect box{within.Right, within.Bottom, within.Left, within.Top};
  for (int y = within.Top; y < within.Bottom; ++y)
    for (int x = within.Left; x < within.Right; ++x)
      if (b.Pixel(x, y) != background) {
        box.Left = std::min(box.Left, x);
        box.Top = std::min(box.Top, y);
        box.Right = std::max(box.Right, x + 1);
        box.Bottom = std::max(box.Bottom, y + 1);
      }
  if (box.Right <= box.Left) return {};
  return box;
}

}  // namespace

TEST(Fonts, TheCarriedFacesStandInForArialAndCourierNew) { EXPECT_EQ(CheckFonts(), ""); }

TEST(Fonts, LabelWidthsMatchTheLayout) {
  struct Case {
    const char* font;
    int height;
    bool bold;
    const char* text;
    int width;
  };
  const Case cases[] = {
      {"Arial", 16, true, "Ein", 25},
      {"Arial", 16, true, "Bellen", 48},
      {"Arial", 16, true, "Langsam", 71},
      // The layout gives 117: with Liberation Sans only a kerned layout
      // (the font's space-A pair) reaches it; glyph by glyph, as the old
      // platform laid text out, it is one pixel wider.
      {"Arial", 24, true, "  Am Zug?", 118},
      {"Arial", 16, true, "Punkte:", 60},
      {"Arial", 40, true, "ACHTUNG", 198},
      {"Arial", 40, true, "GEWONNEN", 242},
      {"Arial", 16, true, "Erwartete Stufe erreicht", 179},
      {"Arial", 40, true, "LEIDER", 146},
      {"Arial", 21, false, "Stufe", 49},
      {"Arial", 16, false, "Nur der Beste darf eine volle Liste löschen", 291},
      {"Arial", 16, true, "Klicke auf die Schalter", 169},
      {"Courier New", 16, true, "000 ", 40},
      {"Courier New", 16, true, "10", 20},
  };
  for (const Case& c : cases) {
    TFont f = MakeFont(c.font, c.height, c.bold);
    EXPECT_EQ(FontTextWidth(f, c.text), c.width) << c.font << " " << c.height << " \"" << c.text << "\"";
  }
}

TEST(Fonts, TextExtentIsTheSumOfTheGlyphsAndTheLineHeight) {
  auto b = Blank(10, 10);
  TCanvas* cv = b->Canvas();
  cv->Font = MakeFont("Arial", 24, true);
  // No kerning: a pair that a kerning layout would pull together keeps
  // the sum of its glyphs.
  EXPECT_EQ(cv->TextWidth("AV"), cv->TextWidth("A") + cv->TextWidth("V"));
  EXPECT_EQ(cv->TextExtent("LEIDER"), (TSize{FontTextWidth(cv->Font, "LEIDER"), 29}));
  EXPECT_EQ(cv->TextHeight(""), 29);
  EXPECT_EQ(cv->TextWidth(""), 0);
  // UTF-8 is read by characters: an umlaut is one glyph as wide as its
  // base letter, not two bytes' worth of missing-glyph boxes.
  EXPECT_EQ(cv->TextWidth("ä"), cv->TextWidth("a"));
  EXPECT_EQ(cv->TextWidth("Ö"), cv->TextWidth("O"));
  EXPECT_EQ(cv->TextWidth("löschen"), FontTextWidth(cv->Font, "loschen"));
}

TEST(TextOut, GlyphsBlendInTheTextColourAndStayInsideTheirLine) {
  // Red text on white: every pixel is white, red, or a mix of the two
  // (red channel full, green and blue equal), and the edges are mixed.
  auto b = Blank(120, 40);
  TCanvas* cv = b->Canvas();
  cv->Font = MakeFont("Arial", 24, true);
  cv->Font.SetColor(0x0000FF);
  cv->SetBkMode(TRANSPARENT);
  cv->TextOut(5, 3, "ÄgjQ");
  const TSize extent = cv->TextExtent("ÄgjQ");
  int full = 0, edge = 0;
  for (int y = 0; y < 40; ++y)
    for (int x = 0; x < 120; ++x) {
      TColor c = b->Pixel(x, y);
      const unsigned r = c & 0xFF, g = (c >> 8) & 0xFF, bl = (c >> 16) & 0xFF;
      ASSERT_TRUE(r == 0xFF && g == bl) << "not a mix of white and red at " << x << "," << y;
      if (c == clWhite) continue;
      (c == 0x0000FFu ? full : edge)++;
      EXPECT_TRUE(PtInRect(Rect(5, 3, 5 + extent.cx, 3 + extent.cy), Point(x, y))) << x << "," << y;
    }
  EXPECT_GT(full, 100);
  EXPECT_GT(edge, 30);
  EXPECT_EQ(cv->PenPos(), Point(5 + extent.cx, 3));
}

TEST(TextOut, BaselineLiesAtTheFontsAscent) {
  // "H" stands on the baseline and "x" shares it; "p" hangs below it.
  auto b = Blank(100, 40);
  TCanvas* cv = b->Canvas();
  cv->Font = MakeFont("Arial", 24, true);
  cv->SetBkMode(TRANSPARENT);
  cv->TextOut(0, 0, "H");
  cv->TextOut(30, 0, "x");
  cv->TextOut(60, 0, "p");
  TRect h = InkBox(*b, clWhite, Rect(0, 0, 30, 40));
  TRect x = InkBox(*b, clWhite, Rect(30, 0, 60, 40));
  TRect p = InkBox(*b, clWhite, Rect(60, 0, 100, 40));
  EXPECT_EQ(h.Bottom, 22);  // the ascent of Liberation Sans at 24 pixels
  EXPECT_EQ(x.Bottom, h.Bottom);
  EXPECT_GT(p.Bottom, h.Bottom + 3);
  EXPECT_GE(h.Top, 4);  // room for the accents of capitals above
}

TEST(TextOut, BackgroundBoxFollowsModeAndBrush) {
  struct Case {
    const char* name;
    int mode;
    TBrushStyle style;
    bool filled;
  };
  const Case cases[] = {
      {"opaque", OPAQUE, bsSolid, true},
      {"transparent mode", TRANSPARENT, bsSolid, false},
      {"clear brush", OPAQUE, bsClear, false},
  };
  for (const Case& c : cases) {
    auto b = Blank(80, 30);
    TCanvas* cv = b->Canvas();
    cv->Font = MakeFont("Arial", 16, true);
    cv->Brush.Color = 0x00FF00;
    cv->Brush.Style = c.style;
    cv->SetBkMode(c.mode);
    cv->TextOut(2, 1, "Ein");  // 25 x 19
    TColor expected = c.filled ? 0x00FF00 : clWhite;
    EXPECT_EQ(b->Pixel(2, 1), expected) << c.name;
    EXPECT_EQ(b->Pixel(26, 19), expected) << c.name;
    EXPECT_EQ(b->Pixel(27, 19), clWhite) << c.name;
    EXPECT_EQ(b->Pixel(26, 20), clWhite) << c.name;
  }
}

TEST(DrawText, PrefixUnderlinesTheNextCharacter) {
  TFont font = MakeFont("Arial", 16, true);
  auto draw = [&](const char* text, unsigned format) {
    auto b = Blank(80, 25);
    TCanvas* cv = b->Canvas();
    cv->Font = font;
    cv->SetBkMode(TRANSPARENT);
    TRect r = Rect(0, 0, 80, 25);
    cv->DrawText(text, r, DT_SINGLELINE | format);
    return b;
  };
  auto measure = [&](const char* text, unsigned format) {
    auto b = Blank(1, 1);
    b->Canvas()->Font = font;
    TRect r = Rect(0, 0, 0, 0);
    b->Canvas()->DrawText(text, r, DT_SINGLELINE | DT_CALCRECT | format);
    return r.Right;
  };
  EXPECT_EQ(measure("&Ja", 0), FontTextWidth(font, "Ja"));
  EXPECT_EQ(measure("&Ja", DT_NOPREFIX), FontTextWidth(font, "&Ja"));
  EXPECT_EQ(measure("A&&B", 0), FontTextWidth(font, "A&B"));

  // "&Ja" is "Ja" plus a one-pixel line under the J, as wide as the J.
  auto plain = draw("Ja", 0);
  auto marked = draw("&Ja", 0);
  TRect diff{80, 25, 0, 0};
  int changed = 0;
  for (int y = 0; y < 25; ++y)
    for (int x = 0; x < 80; ++x)
      if (plain->Pixel(x, y) != marked->Pixel(x, y)) {
        ++changed;
        EXPECT_EQ(marked->Pixel(x, y), clBlack);
        diff = Rect(std::min(diff.Left, x), std::min(diff.Top, y), std::max(diff.Right, x + 1),
                    std::max(diff.Bottom, y + 1));
      }
  const int jWidth = FontTextWidth(font, "J");
  EXPECT_EQ(diff.Height(), 1);
  EXPECT_EQ(diff.Left, 0);
  EXPECT_EQ(diff.Right, jWidth);
  EXPECT_EQ(changed, jWidth);  // the line and nothing else
  EXPECT_GT(diff.Top, InkBox(*plain, clWhite, Rect(0, 0, 80, 25)).Top + 8);

  // "&&" draws one "&" without an underline; DT_NOPREFIX draws every "&".
  auto doubled = draw("A&&B", 0);
  auto literal = draw("A&B", DT_NOPREFIX);
  for (int y = 0; y < 25; ++y)
    for (int x = 0; x < 80; ++x) ASSERT_EQ(doubled->Pixel(x, y), literal->Pixel(x, y)) << x << "," << y;
}

TEST(DrawText, WordWrapBreaksAtBlanksToFitTheWidth) {
  auto b = Blank(350, 330);
  TCanvas* cv = b->Canvas();
  cv->Font = MakeFont("Arial", 24, true);
  const std::string question = "Soll diese Liste wirklich gelöscht werden?";

  TRect r = Rect(77, 58, 77 + 196, 58);
  int h = cv->DrawText(question, r, DT_CENTER | DT_WORDBREAK | DT_CALCRECT);
  EXPECT_EQ(h, 87);  // three lines of 29
  EXPECT_EQ(r.Bottom, 58 + 87);
  EXPECT_EQ(r.Right, 77 + 196);  // "wirklich gelöscht" fills the width exactly

  // A word wider than the rectangle stays whole on its own line.
  TRect narrow = Rect(0, 0, 30, 0);
  EXPECT_EQ(cv->DrawText("Bestenliste ist", narrow, DT_WORDBREAK | DT_CALCRECT), 58);
  EXPECT_EQ(narrow.Right, FontTextWidth(cv->Font, "Bestenliste"));

  // Without word break the text keeps one line.
  TRect single = Rect(0, 0, 30, 0);
  EXPECT_EQ(cv->DrawText(question, single, DT_SINGLELINE | DT_CALCRECT), 29);
  EXPECT_EQ(single.Right, FontTextWidth(cv->Font, question));
}

TEST(DrawText, CentresEachLineAndClipsToTheRectangle) {
  auto b = Blank(350, 200);
  TCanvas* cv = b->Canvas();
  cv->Font = MakeFont("Arial", 24, true);
  cv->Font.SetColor(0x80FFFF);
  cv->SetBkMode(TRANSPARENT);
  const std::string question = "Soll diese Liste wirklich gelöscht werden?";
  TRect r = Rect(77, 58, 77 + 196, 58 + 87);
  EXPECT_EQ(cv->DrawText(question, r, DT_CENTER | DT_WORDBREAK), 87);
  // Each line's ink is centred within a pixel or two of the glyphs' side
  // bearings; the last line, "werden?", is the narrowest.
  const char* lines[] = {"Soll diese Liste", "wirklich gelöscht", "werden?"};
  for (int i = 0; i < 3; ++i) {
    TRect ink = InkBox(*b, clWhite, Rect(0, 58 + 29 * i, 350, 58 + 29 * (i + 1)));
    ASSERT_FALSE(ink.IsEmpty()) << lines[i];
    const int w = FontTextWidth(cv->Font, lines[i]);
    const int left = 77 + (196 - w) / 2;
    EXPECT_NEAR(ink.Left, left, 3) << lines[i];
    EXPECT_NEAR(ink.Right, left + w, 3) << lines[i];
  }
  EXPECT_TRUE(InkBox(*b, clWhite, Rect(0, 58 + 87, 350, 200)).IsEmpty());

  // Nothing is drawn outside the rectangle, even when the text is wider.
  auto small = Blank(100, 40);
  TCanvas* sc = small->Canvas();
  sc->Font = MakeFont("Arial", 24, true);
  TRect clip = Rect(10, 5, 40, 20);
  sc->Brush.Color = 0x00FF00;
  sc->DrawText("GEWONNEN", clip, DT_SINGLELINE);
  TRect ink = InkBox(*small, clWhite, Rect(0, 0, 100, 40));
  EXPECT_EQ(ink, clip);  // the opaque background fills the clipped box
}
