// The game's end of the keeper's protocol (keeper/Keeper.h).
#pragma once

#include <sys/types.h>

#include <string>
#include <vector>

// How long the game waits for the keeper in all, for one read or save:
// the connection, the request and the whole answer. The keeper itself
// waits a few seconds at most for the file's lock (keeper/SharedFile.h).
inline constexpr int kKeeperPatienceSeconds = 10;

// From now on the file at `path` (exactly as TIniFile is given it) is read
// and written through the keeper listening at `socketPath` (a leading "@"
// names a socket of the abstract namespace), one connection for each read
// and each save. The keeper must be served by one of the accounts
// `trusted`: the one whose process listens on the socket (the service
// manager's, root, or the keeper's own), told by the connection itself.
// A keeper that cannot be reached, is served by another account, refuses
// the connection or gives no whole answer within kKeeperPatienceSeconds
// leaves that read giving nothing and that save refused, each said once
// on stderr; the next read or save tries again. The route holds the
// descriptor `held` (unless -1) while it lasts: a keeper of a test's own
// ends when it closes.
void ConnectKeeper(const std::string& socketPath, const std::string& path, std::vector<uid_t> trusted, int held = -1);
