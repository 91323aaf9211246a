// The layout of the main background ZLL: riveted plates lying on a base
// sheet. The tile repeats every 70 pixels from the window's corner, so each
// plate, seam and rivet shows once in every 70 x 70 block of the window;
// the layout keeps them where no caption or option icon ever stands (the
// tool under places/ finds and checks those places).
#pragma once

#include <vector>

#include "formats.h"

namespace art {

constexpr int kWallTile = 70;

// A plate, in tile pixels: its left and top edge and its size. It may run
// over the tile's right or bottom edge and goes on on the other side.
struct PlateRect {
  int x, y, w, h;
};
// A rivet head, centred on the pixel (x, y).
struct RivetPlace {
  int x, y;
};
struct PlateLayout {
  std::vector<PlateRect> plates;
  std::vector<RivetPlace> rivets;
};

// How far the drawing of a plate's edge and of a rivet reaches, in whole
// pixels: a plate changes the ring of kPlateBevel pixels inside its edge
// (bevel and seam) and the kPlateShadow pixels right of and below it (its
// cast shadow); a rivet changes the pixels from kRivetBefore left of and
// above its centre pixel to kRivetAfter right of and below it (head and
// shadow). The drawing stays within these reaches.
constexpr int kPlateBevel = 2;
constexpr int kPlateShadow = 2;
constexpr int kRivetBefore = 2;
constexpr int kRivetAfter = 4;

// The layout ZLL is drawn with.
const PlateLayout& WallLayout();

// ZLL drawn with the given layout; without features it is the bare base
// sheet, so the pixels the two differ in are what the seams and rivets
// change.
Picture DrawWall(const PlateLayout& layout, bool features = true);

}  // namespace art
