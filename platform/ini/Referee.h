// What the keeper lets a player change in the shared file.
#pragma once

#include <string>

#include "platform/ini/Changes.h"

// Whether a change is the player's to make: a key of the player's own
// section, or one of the best list's ten rows, or its "User" with the
// player's own name (deleted when the list is cleared). An expectation is
// allowed on the same keys, whatever value it expects.
bool KeeperAllows(const TIniChanges::Change& change, const std::string& login);
