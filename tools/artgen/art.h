// The pictures of the game, as the generator draws them.
#pragma once

#include <string>
#include <vector>

#include "formats.h"
#include "raster.h"

namespace art {

// --- Where things lie on the board (board coordinates, 270 x 268).
struct FieldPlace {
  const char* colourName;  // picture of the lit field, colour skin
  const char* greyName;    // the same, numbers skin
  int x, y;                // top-left corner of the field picture
  int w, h;                // colour skin
  int gw, gh;              // numbers skin
};
// Fields 0..4: green, red, yellow, blue, brown.
extern const FieldPlace kFields[5];
constexpr int kBoardW = 270, kBoardH = 268;
constexpr int kKreisX = 98, kKreisY = 94, kKreisW = 78, kKreisH = 79;
// On the window: the board's origin.
constexpr int kBoardLeft = 50, kBoardTop = 70;
// The window's colour; picture buttons show it where they are see-through.
constexpr std::uint32_t kWindowColour = 0x28728C;
constexpr std::uint32_t kOrange = 0x0066FF;

// Board pictures: SIM, SID, SIX, SIG, the ten lit fields and KREIS.
std::vector<Picture> MakeBoard();
// The board in colour, drawn small (option icons, program icons): RGBA
// coverage canvas of the given size.
enum class MiniSkin { Colour, Digits4, Digits5 };
Canvas MiniBoard(int size, MiniSkin skin, bool bold);
// The full board in colour as an RGBA canvas of any size (desktop icons).
Canvas ScaledBoard(int size);

// ZLL, LTP, HIG, PUNKT.
std::vector<Picture> MakeTextures();
// Switches, option icons, SCHILD and PFL.
std::vector<Picture> MakeIcons();
// The eleven picture buttons, up and down.
std::vector<Picture> MakeButtons();

struct CursorSet {
  IconImage hand, arrow;
};
CursorSet MakeCursors();
// MAINICON and ZZZ at 16, 32 and 48 pixels.
std::vector<IconImage> MakeMainIcon();
std::vector<IconImage> MakeZzzIcon();

// --- Turning a canvas into a picture with a key colour.
enum class Edge {
  // Pixels at least half covered show their own colour, the rest is key.
  Hard,
  // Edge pixels are blended with the colour that shows behind them (the
  // window's colour behind a picture button), so the outline is smooth.
  OverBackground,
};
Picture ToPicture(const Canvas& c, const std::string& folder, const std::string& name, std::uint32_t key, KeyRule rule,
                  Edge edge = Edge::Hard, std::uint32_t background = kWindowColour);
// Side by side, for buttons with a normal and a grey face.
Picture SideBySide(const Picture& a, const Picture& b, const std::string& name);
// A pixel that happens to equal the key colour is moved by one step.
std::uint32_t AvoidKey(std::uint32_t c, std::uint32_t key);

// Helpers shared by the drawings.
inline float HeightShade(float gx, float gy, float slope, float ambient = 0.3f) {
  float l = Lambert(gx * slope, gy * slope, 1.f) / 0.62f;
  return ambient + (1.f - ambient) * l;
}
// Gradient of a distance function by central differences.
inline V2 Gradient(const Sdf& f, V2 p, float h = 0.35f) {
  return {(f({p.x + h, p.y}) - f({p.x - h, p.y})) / (2 * h), (f({p.x, p.y + h}) - f({p.x, p.y - h})) / (2 * h)};
}

}  // namespace art
