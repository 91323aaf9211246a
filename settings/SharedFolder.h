// Where the settings file lies and whose options it holds.
#pragma once

#include <string>

namespace Unit1 {

// The folder that stands for the shared documents folder: the players of
// this machine share one settings file there (the package creates it,
// root:games 0775, and installs the program setgid games). Tests point it
// at a folder of their own (an empty text brings back the built-in one);
// the program itself always uses the built-in one.
inline constexpr const char* kSharedFolder = "/var/games/quorlx/";
void SetSharedFolderForTests(const std::string& folder);

// The login name of the user running the program, from the password
// database; "Spieler" when there is none, so that the options always have
// a section of their own.
std::string benutzername();

}  // namespace Unit1
