// Where the settings file lies and whose options it holds.
#pragma once

#include <string>

namespace Unit1 {

// The shared file of every player of the machine lies in the state folder
// of the keeper's service, which no player may open: the game reaches it
// only through the keeper's socket (keeper/Keeper.h; the package
// installs both).
inline constexpr const char* kSharedFolder = "/var/lib/quorlx/";
inline constexpr const char* kKeeperSocket = "/run/quorlx.socket";
inline constexpr const char* kFileName = "QuorlX.mrk";

// Looks for the keeper's socket. When it is there, the shared file is the
// one of kSharedFolder, reached only through it: a keeper that does not
// answer refuses the reads and saves, the file is never exchanged for
// another. When it is absent (no service manager, or no keeper installed)
// there is no shared folder: the player keeps a file of her own, and
// stderr says so once.
void ReachSharedFile(const std::string& socket);

// Tests point the shared folder at a folder of their own, used directly
// like any folder when it exists; an empty text: no shared folder.
void SetSharedFolderForTests(const std::string& folder);

// The name of a player's section: her login name, "Spieler" when the user
// database has none, so that the options always have a section of their
// own. The keeper names the player of a connection the same way.
inline std::string PlayerName(const std::string& login) { return login.empty() ? "Spieler" : login; }

// The player running the program, named from the password database.
std::string benutzername();

}  // namespace Unit1
