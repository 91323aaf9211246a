// Decoding .bmp pictures (every uncompressed depth, either row order) and
// loading bitmaps from the resource table.
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <vector>

#include "toolkit/Codecs.h"
#include "toolkit/Graphics.h"
#include "toolkit/Resources.h"

namespace {

void Put16(std::vector<std::uint8_t>& v, unsigned x) {
  v.push_back(x & 0xFF);
  v.push_back((x >> 8) & 0xFF);
}
void Put32(std::vector<std::uint8_t>& v, std::uint32_t x) {
  Put16(v, x & 0xFFFF);
  Put16(v, x >> 16);
}

// A .bmp of any uncompressed depth: `pixels` are palette indices (1, 4 or
// 8 bits, packed from the high bits of each byte) or 0x00BBGGRR colours
// (24, 32 bits), top row first; the file stores its rows bottom up, or top
// down with a negative height.
std::vector<std::uint8_t> MakeBmpOf(int w, int h, int bits, const std::vector<std::uint32_t>& pixels,
                                    const std::vector<TColor>& palette, bool topDown, std::uint32_t compression = 0) {
  const int rowBytes = ((w * bits + 31) / 32) * 4;
  const std::uint32_t offset = 14 + 40 + static_cast<std::uint32_t>(palette.size()) * 4;
  std::vector<std::uint8_t> v = {'B', 'M'};
  Put32(v, offset + rowBytes * h);
  Put32(v, 0);
  Put32(v, offset);
  Put32(v, 40);
  Put32(v, w);
  Put32(v, static_cast<std::uint32_t>(topDown ? -h : h));
  Put16(v, 1);
  Put16(v, bits);
  Put32(v, compression);
  Put32(v, rowBytes * h);
  Put32(v, 2835);
  Put32(v, 2835);
  Put32(v, static_cast<std::uint32_t>(palette.size()));
  Put32(v, 0);
  for (TColor c : palette) {
    v.push_back(GetBValue(c));
    v.push_back(GetGValue(c));
    v.push_back(GetRValue(c));
    v.push_back(0);
  }
  for (int i = 0; i < h; ++i) {
    const int y = topDown ? i : h - 1 - i;
    std::vector<std::uint8_t> row(rowBytes, 0);
    for (int x = 0; x < w; ++x) {
      const std::uint32_t p = pixels[y * w + x];
      if (bits <= 8) {
        const int bit = x * bits;
        row[bit / 8] |= static_cast<std::uint8_t>(p << (8 - bits - bit % 8));
      } else {
        std::uint8_t* at = row.data() + x * (bits / 8);
        at[0] = GetBValue(p);
        at[1] = GetGValue(p);
        at[2] = GetRValue(p);
      }
    }
    v.insert(v.end(), row.begin(), row.end());
  }
  return v;
}

// A .bmp file, bottom row first as the format stores it. With a palette
// the picture has 8 bits per pixel and `pixels` holds palette indices;
// without one it has 24 bits and `pixels` holds 0x00BBGGRR colours.
std::vector<std::uint8_t> MakeBmp(int w, int h, const std::vector<std::uint32_t>& pixels,
                                  const std::vector<TColor>& palette = {}) {
  return MakeBmpOf(w, h, palette.empty() ? 24 : 8, pixels, palette, false);
}

// Colours whose three channels all differ, so that a swap shows.
const std::vector<std::uint32_t> kColours = {0x010203, 0x0066FF, 0xFEDCBA, 0x000040, 0x28728C, 0x7F8081};

}  // namespace

TEST(DecodeBmp, TrueColourKeepsEveryColourTopRowFirst) {
  // 3 x 2: rows of 9 bytes are padded to 12.
  std::vector<std::uint8_t> file = MakeBmp(3, 2, kColours);
  DecodedImage img;
  ASSERT_TRUE(DecodeBmp(file.data(), file.size(), img));
  EXPECT_EQ(img.width, 3);
  EXPECT_EQ(img.height, 2);
  EXPECT_EQ(img.pixels, kColours);
}

TEST(DecodeBmp, PalettePictureExpandsToItsExactColours) {
  const std::vector<TColor> palette = {0x0066FF, 0x010203, 0xFEDCBA, 0x000040};
  const std::vector<std::uint32_t> indices = {3, 0, 1, 2, 2, 1, 0, 3, 1, 1};  // 5 x 2, rows padded to 8
  std::vector<std::uint8_t> file = MakeBmp(5, 2, indices, palette);
  DecodedImage img;
  ASSERT_TRUE(DecodeBmp(file.data(), file.size(), img));
  ASSERT_EQ(img.width, 5);
  ASSERT_EQ(img.height, 2);
  for (std::size_t i = 0; i < indices.size(); ++i) EXPECT_EQ(img.pixels[i], palette[indices[i]]) << i;
}

TEST(DecodeBmp, EveryUncompressedDepthInEitherRowOrder) {
  const std::vector<TColor> two = {0x0066FF, 0xFEDCBA};
  const std::vector<TColor> four = {0x0066FF, 0x010203, 0xFEDCBA, 0x000040};
  struct Case {
    const char* what;
    int bits;
    bool topDown;
    std::vector<TColor> palette;
    std::vector<std::uint32_t> pixels;  // 5 x 2
  } const cases[] = {
      {"1 bit", 1, false, two, {1, 0, 0, 1, 1, 0, 1, 1, 0, 0}},
      {"4 bits", 4, false, four, {3, 0, 1, 2, 2, 1, 0, 3, 1, 1}},
      {"8 bits, top down", 8, true, four, {3, 0, 1, 2, 2, 1, 0, 3, 1, 1}},
      {"24 bits, top down", 24, true, {}, {0x010203, 0x0066FF, 0xFEDCBA, 0x000040, 0x28728C, 0x7F8081, 1, 2, 3, 4}},
      {"32 bits", 32, false, {}, {0x010203, 0x0066FF, 0xFEDCBA, 0x000040, 0x28728C, 0x7F8081, 1, 2, 3, 4}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::vector<std::uint8_t> file = MakeBmpOf(5, 2, c.bits, c.pixels, c.palette, c.topDown);
    DecodedImage img;
    ASSERT_TRUE(DecodeBmp(file.data(), file.size(), img));
    ASSERT_EQ(img.width, 5);
    ASSERT_EQ(img.height, 2);
    for (std::size_t i = 0; i < c.pixels.size(); ++i)
      EXPECT_EQ(img.pixels[i], c.palette.empty() ? c.pixels[i] : c.palette[c.pixels[i]]) << i;
  }
  // Run-length compressed pictures are not read.
  const std::vector<std::uint8_t> rle = MakeBmpOf(5, 2, 8, cases[1].pixels, four, false, 1);
  DecodedImage img;
  EXPECT_FALSE(DecodeBmp(rle.data(), rle.size(), img));
}

TEST(DecodeBmp, RejectsWhatIsNotABmp) {
  std::vector<std::uint8_t> file = MakeBmp(3, 2, kColours);
  const std::vector<std::uint8_t> junk = {'R', 'I', 'F', 'F', 0, 0, 0, 0, 'W', 'A', 'V', 'E'};
  const std::vector<std::uint8_t> truncated(file.begin(), file.begin() + 30);
  DecodedImage img;
  EXPECT_FALSE(DecodeBmp(junk.data(), junk.size(), img));
  EXPECT_FALSE(DecodeBmp(truncated.data(), truncated.size(), img));
  EXPECT_FALSE(DecodeBmp(nullptr, 0, img));

  TBitmap b;
  b.SetSize(4, 4);
  EXPECT_FALSE(b.LoadFromMemory(junk.data(), junk.size()));
  EXPECT_TRUE(b.Empty());
  EXPECT_TRUE(b.LoadFromMemory(file.data(), file.size()));
  EXPECT_EQ(b.Pixel(2, 1), kColours[5]);
}

class BitmapResources : public ::testing::Test {
 protected:
  void SetUp() override {
    dot_ = MakeBmp(3, 2, kColours);
    layout_ = MakeBmp(1, 1, {0x000040});
    table_[0] = {"BITMAP", "PUNKT", dot_.data(), dot_.size()};
    table_[1] = {"FORM", "BILD", layout_.data(), layout_.size()};
    table_[2] = {"BITMAP", "KAPUTT", dot_.data(), 20};
    SetResourceTable(table_, 3);
  }
  void TearDown() override { RegisterEmbeddedResources(); }

  std::vector<std::uint8_t> dot_, layout_;
  ResourceEntry table_[3];
};

TEST_F(BitmapResources, LoadsByNameWithoutRegardToCase) {
  TBitmap b;
  b.LoadFromResourceName("punkt");
  ASSERT_EQ(b.Width(), 3);
  EXPECT_EQ(b.Pixel(0, 0), kColours[0]);
  EXPECT_EQ(b.TransparentColor(), kColours[3]);

  TBitmap f;
  f.LoadFromResource("form", "Bild");
  ASSERT_EQ(f.Width(), 1);
  EXPECT_EQ(f.Pixel(0, 0), 0x000040u);
}

// Loading the picture a bitmap showed before gives the resource's pixels,
// whatever happened to the bitmap in between.
TEST_F(BitmapResources, LoadingAgainGivesTheResourcesPicture) {
  TBitmap other;
  other.SetSize(5, 5);
  const struct {
    const char* name;
    std::function<void(TBitmap&)> between;
  } cases[] = {
      {"nothing", [](TBitmap&) {}},
      {"drawn on", [](TBitmap& b) { b.Canvas()->FillRect(Rect(0, 0, 2, 2)); }},
      {"a pixel set", [](TBitmap& b) { b.SetPixel(1, 1, 0x123456); }},
      {"resized", [](TBitmap& b) { b.SetSize(7, 1); }},
      {"another assigned", [&other](TBitmap& b) { b.Assign(&other); }},
      {"emptied", [](TBitmap& b) { b.Assign(nullptr); }},
      {"another assigned, then drawn on",
       [&other](TBitmap& b) {
         b.Assign(&other);
         b.Canvas()->FillRect(Rect(0, 0, 2, 2));
       }},
      {"another resource loaded", [](TBitmap& b) { b.LoadFromResource("FORM", "BILD"); }},
  };
  for (const auto& c : cases) {
    TBitmap b;
    b.LoadFromResourceName("PUNKT");
    c.between(b);
    b.LoadFromResourceName("PUNKT");
    ASSERT_EQ(b.Width(), 3) << c.name;
    ASSERT_EQ(b.Height(), 2) << c.name;
    for (int i = 0; i < 6; ++i) EXPECT_EQ(b.Pixel(i % 3, i / 3), kColours[i]) << c.name << " " << i;
    // And a picture of another resource after the first one was put aside.
    b.Assign(&other);
    b.LoadFromResource("FORM", "BILD");
    ASSERT_EQ(b.Width(), 1) << c.name;
    EXPECT_EQ(b.Pixel(0, 0), 0x000040u) << c.name;
  }
}

TEST_F(BitmapResources, MissingOrBrokenResourceLeavesTheBitmapEmpty) {
  TBitmap b;
  b.LoadFromResourceName("PUNKT");
  ASSERT_FALSE(b.Empty());
  b.LoadFromResourceName("BILD");  // a resource of another type
  EXPECT_TRUE(b.Empty());
  b.LoadFromResourceName("PUNKT");
  b.LoadFromResourceName("KAPUTT");
  EXPECT_TRUE(b.Empty());
  b.LoadFromResource("FORM", "NIRGENDS");
  EXPECT_TRUE(b.Empty());
  EXPECT_EQ(b.Width(), 0);
  EXPECT_EQ(b.Height(), 0);
}
