// The generator's own checks of what it made, run before anything is
// written: the game relies on names, sizes, depths, key colours, the
// shapes of the fields and the lengths of the waves.
#pragma once

#include <string>
#include <vector>

#include "sheet.h"
#include "sounds.h"

namespace art {

// Returns one line per problem; empty when all is well.
std::vector<std::string> CheckCatalogue(const Catalogue& cat, const std::vector<Wave>& waves);

}  // namespace art
