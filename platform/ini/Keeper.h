// The keeper of the shared file.
//
// Installed for every user of the machine, the program runs setgid to the
// group that owns the shared score folder. Before anything else runs, it
// splits in two: a small keeper process keeps the group and does nothing
// but read the shared file and apply one locked update of it at a time,
// on behalf of the game and for the player's own section and the best
// list only; the game gives the group up entirely and reaches the file
// only through the keeper, over a socket pair.
//
// The protocol, both ways: a 32-bit length (little-endian) of what
// follows, then a kind byte and its fields.
//   'R'                        read the file: answer 'F' + the bytes, or 'N'
//   'U' + TIniChanges::Encode  one update: answer 'Y' done, 'N' refused,
//                              'C' not made: an expectation no longer held
// A request of another kind, one that is cut off, larger than
// kKeeperRequestLimit, or that changes what is not the player's is
// refused and said in one line on stderr; one that breaks the framing
// (cut off, too large) also ends the keeper. The keeper ends when the
// game's end of the socket closes.
#pragma once

#include <sys/types.h>

#include <cstddef>
#include <functional>
#include <string>

#include "platform/ini/Changes.h"
#include "platform/ini/Referee.h"
#include "platform/ini/SharedFile.h"
#include "platform/ini/Transport.h"

// The largest update the game asks for, a save of the list with each of
// its ten rows expected and written at the longest line a file may hold,
// is about 85 KiB.
inline constexpr std::size_t kKeeperRequestLimit = 256 * 1024;
// An answer holds at most the file (whose own limit is 1 MiB) and a byte.
inline constexpr std::size_t kKeeperAnswerLimit = (std::size_t{1} << 20) + 16;

// Forks the keeper and returns its process id (-1 when it could not be
// started) and, in `gameEnd`, the game's end of the socket: for tests that
// speak the protocol themselves.
pid_t ForkKeeper(const SharedIniPlace& place, const std::function<std::string()>& loginName, int& gameEnd);

// Forks the keeper for the file `place.name` in `place.folder`; the keeper
// takes the player's name from `loginName`, called in the keeper itself.
// From then on the TIniFile objects of that path (folder + "/" + name)
// reach the file through the keeper. Returns the keeper's process id, or
// -1 when it could not be started (the file then stays out of reach: its
// reads give nothing and its writes are refused).
pid_t StartKeeper(const SharedIniPlace& place, const std::function<std::string()>& loginName);
