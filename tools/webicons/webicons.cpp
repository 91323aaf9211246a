// quorlx_webicons: the icons of the page as an installable app, made from
// the program's own icon (resources/icon/MAINICON.ico) when the page is
// built.
//
//     quorlx_webicons MAINICON.ico OUTPUT_FOLDER
//
// The largest image of the icon is enlarged by the largest whole factor
// that fits, every pixel a sharp block, and centred:
// - icon-192.png and icon-512.png on a transparent ground;
// - icon-maskable-512.png on the window's colour, within the middle 80 %
//   that a launcher's mask always leaves (the board is round: its corners
//   are ground).
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "formats.h"  // tools/artgen: the PNG writer
#include "toolkit/Codecs.h"

namespace {

// The window's colour 0x28728C (0x00BBGGRR), opaque, as 0xAABBGGRR.
constexpr std::uint32_t kWindowColour = 0xFF28728C;

// ARGB 0xAARRGGBB as the PNG writer's 0xAABBGGRR.
std::uint32_t ToRgba(std::uint32_t argb) {
  return (argb & 0xFF00FF00u) | ((argb >> 16) & 0xFFu) | ((argb & 0xFFu) << 16);
}

// The image enlarged by the largest whole factor whose result fits in
// `room` pixels, centred on a `size` square of `ground`.
std::vector<std::uint32_t> Enlarge(const CursorImage& im, int size, int room, std::uint32_t ground) {
  const int n = room / (im.width > im.height ? im.width : im.height);
  const int x0 = (size - im.width * n) / 2, y0 = (size - im.height * n) / 2;
  std::vector<std::uint32_t> out(std::size_t(size) * size, ground);
  for (int y = 0; y < im.height * n; ++y)
    for (int x = 0; x < im.width * n; ++x) {
      std::uint32_t argb = im.argb[std::size_t(y / n) * im.width + x / n];
      if (argb >> 24) out[std::size_t(y0 + y) * size + x0 + x] = ToRgba(argb);
    }
  return out;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: quorlx_webicons MAINICON.ico OUTPUT_FOLDER\n");
    return 2;
  }
  std::ifstream in(argv[1], std::ios::binary);
  std::vector<std::uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  std::vector<CursorImage> images;
  if (!in || !DecodeIco(bytes.data(), bytes.size(), images) || images.empty()) {
    std::fprintf(stderr, "quorlx_webicons: %s is no icon file\n", argv[1]);
    return 1;
  }
  const CursorImage* largest = &images[0];
  for (const auto& im : images)
    if (im.width * im.height > largest->width * largest->height) largest = &im;
  struct Out {
    const char* name;
    int size, room;
    std::uint32_t ground;
  };
  const std::string dir = argv[2];
  try {
    for (const Out& o : {Out{"icon-192.png", 192, 192, 0}, Out{"icon-512.png", 512, 512, 0},
                         Out{"icon-maskable-512.png", 512, 512 * 8 / 10, kWindowColour}})
      art::WriteFile(dir + "/" + o.name, art::EncodePng(o.size, o.size, Enlarge(*largest, o.size, o.room, o.ground)));
  } catch (const std::exception& e) {
    std::fprintf(stderr, "quorlx_webicons: %s\n", e.what());
    return 1;
  }
  return 0;
}
