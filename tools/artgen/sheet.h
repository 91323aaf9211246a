// Pictures for people: a contact sheet of all artwork and the assembled
// board with its fields lit.
#pragma once

#include <map>
#include <string>
#include <vector>

#include "art.h"

namespace art {

struct Catalogue {
  std::map<std::string, Picture> pictures;  // by name
  CursorSet cursors;
  std::vector<IconImage> mainIcon, zzzIcon;
  const Picture& Get(const std::string& name) const;
};

void WriteContactSheet(const std::string& path, const Catalogue& cat);
void WriteBoardLit(const std::string& path, const Catalogue& cat);

}  // namespace art
