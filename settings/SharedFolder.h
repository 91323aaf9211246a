// Where the settings file lies and whose options it holds.
#pragma once

#include <sys/types.h>

#include <string>
#include <vector>

namespace Unit1 {

// The shared file of every player of the machine lies in the state folder
// of the keeper's service, which no player may open: the game reaches it
// only through the keeper's socket (keeper/Keeper.h; the package
// installs both).
inline constexpr const char* kSharedFolder = "/var/lib/quorlx/";
inline constexpr const char* kKeeperSocket = "/run/quorlx.socket";
inline constexpr const char* kFileName = "QuorlX.mrk";
// The account of the keeper's service.
inline constexpr const char* kKeeperAccount = "quorlx";

// Looks for the keeper's socket. When it is there, the shared file is the
// one of kSharedFolder, reached only through it: a keeper that does not
// answer refuses the reads and saves, the file is never exchanged for
// another. When it is absent (no service manager, or no keeper installed)
// there is no shared folder: the player keeps a file of her own, and
// stderr says so once. The socket must be served by one of the accounts
// `trusted` (keeper/KeeperClient.h).
void ReachSharedFile(const std::string& socket, std::vector<uid_t> trusted);

// Tests point the shared folder at a folder of their own, used directly
// like any folder when it exists; an empty text: no shared folder.
void SetSharedFolderForTests(const std::string& folder);

// The name of a player's section: her login name, "Spieler" when the user
// database has none, so that the options of her own file always have a
// section. The keeper gives such a player no section of the shared file
// and never makes her its list's holder (keeper/Referee.h).
inline std::string PlayerName(const std::string& login) { return login.empty() ? "Spieler" : login; }

// The player running the program, named from the password database.
std::string benutzername();

}  // namespace Unit1
