// The keeper of the shared file.
//
// The shared file belongs to an account of its own, and only its keeper
// reads and rewrites it: a service of that account, started by the
// system's service manager for each game that connects to the keeper's
// socket (keeper/main.cpp), which applies one locked update of the file at
// a time on behalf of that game's player, for the player's own section and
// the best list only. The player is the connection's peer, never a name
// the game sends. The game reaches the file only through its connection
// (keeper/KeeperClient.h) and holds no privilege of its own.
//
// The protocol, both ways, in frames (keeper/Frame.h): a 32-bit
// length (little-endian) of what follows, then a kind byte and its fields.
//   'R'                        read the file: answer 'F' + the bytes of the
//                              best list's section and the player's own, or 'N'
//   'U' + TIniChanges::Encode  one update: answer 'Y' done, 'N' refused,
//                              'C' not made: an expectation no longer held
// A request of another kind, one that is cut off, larger than
// kKeeperRequestLimit, or that changes what no save of the player's game
// changes (keeper/Referee.h) is refused and said in one line on the
// keeper's stderr (the service's journal, never the player's; a refusal
// because of the player's login once); one that breaks the framing (cut off, too
// large) also ends the keeper. The keeper ends when the game's end of the
// socket closes.
#pragma once

#include <sys/types.h>

#include <cstddef>
#include <functional>
#include <string>

#include "ini/Changes.h"
#include "keeper/Referee.h"
#include "keeper/SharedFile.h"
#include "ini/Transport.h"

// The largest update the game asks for, a save of the list with each of
// its ten rows expected and written at the longest line a file may hold,
// is about 85 KiB.
inline constexpr std::size_t kKeeperRequestLimit = 256 * 1024;
// An answer holds at most the file (whose own limit is 1 MiB) and a byte.
inline constexpr std::size_t kKeeperAnswerLimit = (std::size_t{1} << 20) + 16;

// Serves the game at the other end of the socket `fd` until it closes,
// then ends the process: the keeper's whole life, for the player `login`,
// judged by the rules of the file's keys `keys`.
[[noreturn]] void ServeKeeper(int fd, const SharedIniPlace& place, const SharedFileKeys& keys, const std::string& login);

// For tests and benchmarks, a keeper of this process's own: forks it with
// a socket pair and returns its process id (-1 when it could not be
// started) and, in `gameEnd`, the other end, for tests that speak the
// protocol themselves. The keeper takes the player's name from
// `loginName`, called in the keeper itself, and goes with this process.
pid_t ForkKeeper(const SharedIniPlace& place, const SharedFileKeys& keys, const std::function<std::string()>& loginName,
                 int& gameEnd);

// The same, and from then on the TIniFile objects of the path folder + "/"
// + name reach the file through that keeper (RouteThroughKeeper).
pid_t StartKeeper(const SharedIniPlace& place, const SharedFileKeys& keys,
                  const std::function<std::string()>& loginName);
