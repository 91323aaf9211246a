// The game's waves, synthesised.
#pragma once

#include <string>
#include <vector>

namespace art {

struct Wave {
  std::string name;
  int rate = 0;
  int bits = 0;
  int ms = 0;                  // the listed length
  std::vector<float> samples;  // -1..1, round(rate * ms / 1000) of them
};

std::vector<Wave> MakeSounds();

// The fundamentals of the five tones, field 0 to 4.
extern const double kToneHz[5];

}  // namespace art
