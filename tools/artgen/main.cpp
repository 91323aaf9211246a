// quorlx_artgen: draws every picture, cursor and icon of the game and
// synthesises its sounds, checks them against the catalogue the game
// relies on, and writes them under resources/ (plus the desktop icons
// and two pictures for people under docs/).
//
//   quorlx_artgen [--check] REPO_ROOT
//
// With --check it only makes and checks everything, and writes nothing.
// The output is the same on every run.
#include <cstdio>
#include <cstring>
#include <string>

#include "art.h"
#include "check.h"
#include "sheet.h"
#include "sounds.h"
#include "text.h"

using namespace art;

namespace {

Catalogue MakeCatalogue() {
  Catalogue cat;
  for (auto* make : {&MakeBoard, &MakeTextures, &MakeIcons, &MakeButtons})
    for (Picture& p : make()) {
      Reduce(p);
      std::string name = p.name;
      cat.pictures[name] = std::move(p);
    }
  cat.cursors = MakeCursors();
  cat.mainIcon = MakeMainIcon();
  cat.zzzIcon = MakeZzzIcon();
  return cat;
}

std::vector<std::uint32_t> ToRgba(const Canvas& c) {
  std::vector<std::uint32_t> out(std::size_t(c.W()) * c.H());
  for (int y = 0; y < c.H(); ++y)
    for (int x = 0; x < c.W(); ++x) {
      const Px& q = c.At(x, y);
      std::uint32_t rgb = q.a > 0 ? ToColor({q.r / q.a, q.g / q.a, q.b / q.a}) : 0;
      out[std::size_t(y) * c.W() + x] = rgb | (std::uint32_t(Byte(q.a * 255.f)) << 24);
    }
  return out;
}

void Write(const Catalogue& cat, const std::vector<Wave>& waves, const std::string& root) {
  for (const auto& [name, p] : cat.pictures)
    WriteFile(root + "/resources/" + p.folder + "/" + name + ".bmp", EncodeBmp(p));
  std::uint64_t seed = 1;
  for (const Wave& w : waves)
    WriteFile(root + "/resources/wave/" + w.name + ".wav", EncodeWav(w.rate, w.bits, w.samples, seed++));
  WriteFile(root + "/resources/cursor/HND.cur", EncodeCursorOrIcon(true, {cat.cursors.hand}));
  WriteFile(root + "/resources/cursor/ORG.cur", EncodeCursorOrIcon(true, {cat.cursors.arrow}));
  WriteFile(root + "/resources/icon/MAINICON.ico", EncodeCursorOrIcon(false, cat.mainIcon));
  WriteFile(root + "/resources/icon/ZZZ.ico", EncodeCursorOrIcon(false, cat.zzzIcon));
  // Desktop icons: the board with soft edges on a transparent ground.
  for (int size : {16, 32, 48, 64, 128, 256}) {
    Canvas c = size >= 48 ? ScaledBoard(size) : MiniBoard(size, MiniSkin::Colour, true);
    std::string dir = root + "/data/icons/" + std::to_string(size) + "x" + std::to_string(size);
    WriteFile(dir + "/quorlx.png", EncodePng(size, size, ToRgba(c)));
  }
  WriteContactSheet(root + "/docs/artwork.png", cat);
  WriteBoardLit(root + "/docs/board-lit.png", cat);
}

}  // namespace

int main(int argc, char** argv) {
  bool checkOnly = false;
  std::string root;
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--check") == 0) checkOnly = true;
    else root = argv[i];
  }
  if (root.empty() && !checkOnly) {
    std::fprintf(stderr, "usage: %s [--check] REPO_ROOT\n", argv[0]);
    return 2;
  }
  try {
    Catalogue cat = MakeCatalogue();
    std::vector<Wave> waves = MakeSounds();
    std::vector<std::string> problems = CheckCatalogue(cat, waves);
    for (const std::string& p : problems) std::fprintf(stderr, "check: %s\n", p.c_str());
    if (!problems.empty()) {
      ShutdownText();
      return 1;
    }
    if (!checkOnly) Write(cat, waves, root);
    std::printf("%zu pictures, %zu waves, 2 cursors, 2 icons: all checks passed%s\n", cat.pictures.size(), waves.size(),
                checkOnly ? "" : ", written");
  } catch (const std::exception& e) {
    std::fprintf(stderr, "quorlx_artgen: %s\n", e.what());
    ShutdownText();
    return 1;
  }
  ShutdownText();
  return 0;
}
