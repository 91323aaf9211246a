// The game's end of the keeper's protocol (keeper/Keeper.h).
#pragma once

#include <string>

// How long the game waits for one answer of the keeper: the keeper itself
// waits a few seconds at most for the file's lock (keeper/SharedFile.h).
inline constexpr int kKeeperPatienceSeconds = 10;

// From now on the file at `path` (exactly as TIniFile is given it) is read
// and written through the keeper at the other end of the socket `fd`,
// which it takes over. A keeper that has gone, or gives no answer within
// kKeeperPatienceSeconds, is said once on stderr; from then on the file's
// reads give nothing and its saves are refused, so the game plays on with
// what it has. A `fd` of -1 is a keeper that could not be reached.
void RouteThroughKeeper(const std::string& path, int fd);

// Connects to the keeper's listening socket at `socketPath` and routes
// `path` through the connection; false when no connection was made (the
// file is then routed all the same, and stays out of reach).
bool ConnectKeeper(const std::string& socketPath, const std::string& path);
