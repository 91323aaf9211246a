// The keeper of the shared file.
//
// The shared file belongs to an account of its own, and only its keeper
// reads and rewrites it: one service of that account for every game of
// the machine, started by the system's service manager when a game
// connects to the keeper's socket (keeper/main.cpp), which applies one
// locked update of the file at a time on behalf of a connection's player,
// for the player's own section and the best list only. The player is the
// connection's peer, never a name the game sends. The game reaches the
// file only through the keeper (keeper/KeeperClient.h), one connection for
// each read and each save, and holds no privilege of its own.
//
// The protocol, both ways, in frames (keeper/Frame.h): a 32-bit
// length (little-endian) of what follows, then a kind byte and its fields.
//   'R'                        read the file: answer 'F' + the bytes of the
//                              best list's section and the player's own, or 'N'
//   'U' + TIniChanges::Encode  one update: answer 'Y' done, 'N' refused,
//                              'C' not made: an expectation no longer held
//   (none)                     'B' at once, and the connection closed: the
//                              player holds her whole share of connections
// A request of another kind, one that is cut off, larger than
// kKeeperRequestLimit, or that changes what no save of the player's game
// changes (keeper/Referee.h) is refused, said in one line on the keeper's
// stderr (the service's journal, never the player's) and ends its
// connection, never the keeper. Each kind of refusal is said once per
// connection.
//
// Every connection has its share of the keeper's time and its deadlines
// (KeeperLimits): a player holds a few connections at once at most, a
// connection that asks nothing, a frame whose rest does not follow and an
// answer that is not taken are ended, so that one player cannot keep the
// keeper from another's save.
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

struct KeeperLimits {
  // Connections of one player at once: a game holds one while it reads or
  // saves, a few copies of the game of one player may do so together.
  std::size_t perPlayer = 4;
  // Connections of all players at once; more wait to be taken.
  std::size_t connections = 1000;
  // A connection with nothing asked, and nothing to answer, is ended.
  int idleMs = 5000;
  // The whole of a frame must be there this long after its first byte.
  int frameMs = 2000;
  // An answer must be taken by the game within this time.
  int answerMs = 5000;
  // The keeper ends after this long without a connection (the service
  // manager starts it again for the next); 0: it serves on.
  int lingerMs = 30000;
  // Lines one player's connections may have said within a minute; then
  // one line says that her refusals are not said for the rest of it.
  int linesPerMinute = 20;
  // A player's entry is taken only when her last one lies long enough ago
  // for its score to have been played (SharedFileKeys::leastPlayMs); one
  // that comes too soon (a second copy of her game) is answered as taken,
  // kept, and placed into the list as it is then once its time has come;
  // one entry kept a player, a further one meanwhile is refused. The time
  // of each player's last entry is kept in the file `playLog` (empty: in
  // the keeper's memory only).
  bool pace = false;
  std::string playLog;
};

// The login name of a player; empty when the user database has none.
using KeeperLoginOf = std::function<std::string(uid_t)>;

// Serves every game that connects to the listening socket `listener`
// until it has had no connection for limits.lingerMs, and the connection
// `first` (-1: none); without a listener, until its last connection has
// closed; and when `lifeline` (-1: none) is readable or closed at its
// other end, it ends at once. The players are named by `loginOf` from
// their connections' user ids; the file's keys `keys` give the rules.
// Returns the exit status of the service: 0, or 1 when the socket itself
// failed.
int ServeKeepers(int listener, int first, const SharedIniPlace& place, const SharedFileKeys& keys,
                 const KeeperLoginOf& loginOf, const KeeperLimits& limits, int lifeline = -1);

// For tests and benchmarks, a keeper of this process's own: forks it with
// a socket pair and returns its process id (-1 when it could not be
// started) and, in `gameEnd`, the other end, for tests that speak the
// protocol themselves. The keeper takes the player's name from
// `loginName`, called in the keeper itself, and goes with this process.
pid_t ForkKeeper(const SharedIniPlace& place, const SharedFileKeys& keys, const std::function<std::string()>& loginName,
                 int& gameEnd);

// A keeper service of this process's own, listening on a socket of the
// abstract namespace, whose address ("@" and its name) it gives in
// `address`: every connection's player is named by `loginName`, also when
// it is "" (no entry in the user database). It goes with this process, or
// when the descriptor it gives in `lifeline` is closed.
pid_t ForkKeeperService(const SharedIniPlace& place, const SharedFileKeys& keys,
                        const std::function<std::string()>& loginName, const KeeperLimits& limits, std::string& address,
                        int& lifeline);

// A keeper service as ForkKeeperService, and from then on the TIniFile
// objects of the path folder + "/" + name reach the file through it
// (ConnectKeeper); it ends when that route ends (RouteIniFile).
pid_t StartKeeper(const SharedIniPlace& place, const SharedFileKeys& keys,
                  const std::function<std::string()>& loginName);
