// Where the settings file lies and whose options it holds.
#pragma once

#include <string>

#include "platform/ini/SharedFile.h"

namespace Unit1 {

// The folder that stands for the shared documents folder: the players of
// this machine share one settings file there (the package creates it,
// root:games 2770, with the file and its companion root:games 0664, and
// installs the program setgid games). Tests point it
// at a folder of their own (an empty text brings back the built-in one);
// the program itself always uses the built-in one.
inline constexpr const char* kSharedFolder = "/var/games/quorlx/";
void SetSharedFolderForTests(const std::string& folder);
inline constexpr const char* kFileName = "QuorlX.mrk";

// Whether the built-in shared folder exists.
bool SharedFolderExists();
// The shared file as the keeper works on it: in the built-in folder,
// owned by root.
SharedIniPlace SharedFilePlace();

// The login name of the user running the program, from the password
// database; "Spieler" when there is none, so that the options always have
// a section of their own.
std::string benutzername();

}  // namespace Unit1
