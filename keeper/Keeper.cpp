#include "keeper/Keeper.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <sstream>
#include <string_view>
#include <vector>

#include "ini/Files.h"
#include "keeper/Frame.h"
#include "keeper/KeeperClient.h"

using namespace ini;

namespace {

using Clock = std::chrono::steady_clock;
using std::chrono::milliseconds;

// What the keeper says, one line each, about the connections of each
// player: within a minute a player's connections say limits.linesPerMinute
// lines at most, then one that the rest of her refusals goes unsaid.
class Voice {
 public:
  explicit Voice(int perMinute) : perMinute_(perMinute) {}

  void Say(uid_t uid, const std::string& login, const std::string& what) {
    const Clock::time_point now = Clock::now();
    Count& c = counts_[uid];
    if (now - c.since >= std::chrono::minutes(1)) c = Count{now, 0};
    if (c.lines > perMinute_) return;
    const std::string who = "uid " + std::to_string(uid) + (login.empty() ? "" : " (" + login + ")");
    if (++c.lines > perMinute_)
      std::fprintf(stderr, "quorlx keeper: %s: further refusals within this minute are not said\n", who.c_str());
    else std::fprintf(stderr, "quorlx keeper: %s: %s\n", who.c_str(), what.c_str());
  }

 private:
  struct Count {
    Clock::time_point since;
    int lines = 0;
  };
  int perMinute_;
  std::map<uid_t, Count> counts_;
};

// When each player's last entry was taken, in ms of the wall clock, kept
// in a file of lines "uid ms" (when it has one) across the keeper's runs.
class PlayLog {
 public:
  PlayLog(std::string path, uid_t owner) : path_(std::move(path)) {
    if (path_.empty()) return;
    Fd fd(::open(path_.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC));
    struct stat st;
    if (!fd.ok() || ::fstat(fd.get(), &st) != 0 || !S_ISREG(st.st_mode) || st.st_uid != owner || st.st_size > (1 << 20))
      return;
    std::string text(static_cast<std::size_t>(st.st_size), '\0');
    if (::read(fd.get(), text.data(), text.size()) != static_cast<ssize_t>(text.size())) return;
    std::istringstream in(text);
    unsigned long uid;
    long long ms;
    while (in >> uid >> ms) last_[static_cast<uid_t>(uid)] = ms;
  }

  static long long Now() {
    return std::chrono::duration_cast<milliseconds>(std::chrono::system_clock::now().time_since_epoch()).count();
  }

  // How long ago the player's last entry was taken; nothing when none is
  // known (or the clock went back past it).
  std::optional<long long> Since(uid_t uid) const {
    const auto it = last_.find(uid);
    if (it == last_.end() || Now() < it->second) return std::nullopt;
    return Now() - it->second;
  }

  void Took(uid_t uid) {
    last_[uid] = Now();
    if (path_.empty()) return;
    std::string text;
    for (const auto& [u, ms] : last_) text += std::to_string(u) + " " + std::to_string(ms) + "\n";
    Fd fd(::open(path_.c_str(), O_WRONLY | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0600));
    if (!fd.ok() || ::write(fd.get(), text.data(), text.size()) != static_cast<ssize_t>(text.size()) ||
        ::ftruncate(fd.get(), static_cast<off_t>(text.size())) != 0)
      std::fprintf(stderr, "quorlx keeper: %s could not be saved: %s\n", path_.c_str(), std::strerror(errno));
  }

 private:
  std::string path_;
  std::map<uid_t, long long> last_;
};

struct Connection {
  int fd = -1;
  uid_t uid = 0;
  std::string login;
  std::string in;               // a request as far as it came
  std::string out;              // an answer not yet taken
  std::size_t sent = 0;         // of `out`
  Clock::time_point deadline;   // of what the connection waits for
  bool endAfterAnswer = false;  // it asked what no game asks
  std::set<std::string> told;   // the refusals it was told of
};

class Service {
 public:
  Service(int listener, const SharedIniPlace& place, const SharedFileKeys& keys, const KeeperLoginOf& loginOf,
          const KeeperLimits& limits, int lifeline)
      : listener_(listener),
        lifeline_(lifeline),
        place_(place),
        keys_(keys),
        loginOf_(loginOf),
        limits_(limits),
        voice_(limits.linesPerMinute),
        plays_(limits.playLog, place.owner),
        lastSeen_(Clock::now()) {}
  ~Service() {
    for (auto& c : conns_) ::close(c->fd);
  }

  void Take(int fd) {
    struct ucred peer {};
    socklen_t n = sizeof peer;
    if (::getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &peer, &n) != 0 || n != sizeof peer) {
      ::close(fd);
      return;
    }
    const std::size_t held = static_cast<std::size_t>(
        std::count_if(conns_.begin(), conns_.end(), [&](const auto& c) { return c->uid == peer.uid; }));
    if (held >= limits_.perPlayer) {
      const std::string busy = EncodeFrame('B', "");
      (void)!::send(fd, busy.data(), busy.size(), MSG_DONTWAIT | MSG_NOSIGNAL);
      ::close(fd);
      if (busyTold_.insert(peer.uid).second)
        voice_.Say(peer.uid, loginOf_(peer.uid),
                   "a connection beyond the player's share of " + std::to_string(limits_.perPlayer) +
                       " at once was refused (and every other until one of hers has ended)");
      return;
    }
    auto c = std::make_unique<Connection>();
    c->fd = fd;
    c->uid = peer.uid;
    c->login = loginOf_(peer.uid);
    c->deadline = Clock::now() + milliseconds(limits_.idleMs);
    conns_.push_back(std::move(c));
  }

  int Run() {
    std::vector<struct pollfd> fds;
    for (;;) {
      PlacePending();
      const Clock::time_point now = Clock::now();
      if (!conns_.empty() || !pending_.empty()) lastSeen_ = now;
      if (listener_ < 0 && conns_.empty()) return 0;
      Clock::time_point wake = NextDue();
      if (listener_ >= 0 && conns_.empty() && pending_.empty() && limits_.lingerMs > 0) {
        wake = lastSeen_ + milliseconds(limits_.lingerMs);
        // Before it ends, the keeper takes every game that is waiting.
        if (now >= wake && !AcceptWaiting()) return 0;
        if (!conns_.empty()) continue;
      }
      fds.clear();
      if (lifeline_ >= 0) fds.push_back({lifeline_, POLLIN, 0});
      const bool listening = listener_ >= 0 && conns_.size() < limits_.connections && now >= acceptPause_;
      const std::size_t at = fds.size();  // of the listener, then the connections
      if (listening) fds.push_back({listener_, POLLIN, 0});
      if (listener_ >= 0 && !listening && conns_.size() < limits_.connections) wake = std::min(wake, acceptPause_);
      for (const auto& c : conns_) {
        fds.push_back({c->fd, static_cast<short>(c->sent < c->out.size() ? POLLOUT : POLLIN), 0});
        wake = std::min(wake, c->deadline);
      }
      int timeout = -1;
      if (wake != Clock::time_point::max())
        timeout =
            static_cast<int>(std::clamp<long long>(std::chrono::ceil<milliseconds>(wake - now).count(), 0, 60'000));
      const int ready = ::poll(fds.data(), fds.size(), timeout);
      if (ready < 0 && errno != EINTR) return 1;
      if (lifeline_ >= 0 && ready > 0 && fds[0].revents) return 0;
      // The connections first, in their order: each gets at most one
      // request per round, whoever else is waiting.
      const std::size_t first = at + (listening ? 1 : 0);
      std::vector<Connection*> done;
      for (std::size_t i = first; ready > 0 && i < fds.size(); ++i)
        if (fds[i].revents && !Serve(*conns_[i - first])) done.push_back(conns_[i - first].get());
      const Clock::time_point after = Clock::now();
      for (const auto& c : conns_)
        if (c->deadline <= after && std::find(done.begin(), done.end(), c.get()) == done.end()) {
          Expired(*c);
          done.push_back(c.get());
        }
      for (Connection* c : done) End(c);
      if (listening && ready > 0 && (fds[at].revents & (POLLERR | POLLNVAL))) return 1;
      if (listening && ready > 0 && (fds[at].revents & POLLIN) && !AcceptWaiting()) {
        // The socket is readable and gives nothing: try again shortly
        // rather than turn in a loop (too many descriptors open, say).
        acceptPause_ = Clock::now() + milliseconds(100);
      }
    }
  }

 private:
  // Takes the games that wait on the socket, a round's worth at most;
  // false when none was taken.
  bool AcceptWaiting() {
    bool took = false;
    for (int i = 0; i < 64 && conns_.size() < limits_.connections; ++i) {
      const int fd = ::accept4(listener_, nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC);
      if (fd < 0) {
        if (errno == EINTR || errno == ECONNABORTED) continue;
        break;
      }
      Take(fd);
      took = true;
    }
    return took;
  }

  void Tell(Connection& c, const std::string& what) {
    if (c.told.insert(what).second) voice_.Say(c.uid, c.login, what);
  }

  void Expired(Connection& c) {
    if (c.sent < c.out.size())
      Tell(c, "an answer not taken within " + std::to_string(limits_.answerMs) + " ms ended its connection");
    else if (!c.in.empty())
      Tell(c,
           "a request whose rest did not come within " + std::to_string(limits_.frameMs) + " ms ended its connection");
    else Tell(c, "a connection that asked nothing for " + std::to_string(limits_.idleMs) + " ms was ended");
  }

  void End(Connection* c) {
    const uid_t uid = c->uid;
    ::close(c->fd);
    std::erase_if(conns_, [c](const auto& p) { return p.get() == c; });
    if (std::none_of(conns_.begin(), conns_.end(), [uid](const auto& p) { return p->uid == uid; }))
      busyTold_.erase(uid);
  }

  // Moves the connection on as far as it goes now; false when it ends.
  bool Serve(Connection& c) {
    if (c.sent < c.out.size()) {
      const ssize_t n = ::send(c.fd, c.out.data() + c.sent, c.out.size() - c.sent, MSG_DONTWAIT | MSG_NOSIGNAL);
      if (n < 0) return errno == EAGAIN || errno == EINTR;
      c.sent += static_cast<std::size_t>(n);
      if (c.sent < c.out.size()) return true;
      c.out.clear();
      c.sent = 0;
      if (c.endAfterAnswer) return false;
      c.deadline = Clock::now() + milliseconds(c.in.empty() ? limits_.idleMs : limits_.frameMs);
      return Next(c);
    }
    char buf[65536];
    const ssize_t n = ::recv(c.fd, buf, sizeof buf, MSG_DONTWAIT);
    if (n < 0) return errno == EAGAIN || errno == EINTR;
    if (n == 0) {
      if (!c.in.empty()) Tell(c, "a request was cut off");
      return false;
    }
    if (c.in.empty()) c.deadline = Clock::now() + milliseconds(limits_.frameMs);
    c.in.append(buf, static_cast<std::size_t>(n));
    return Next(c);
  }

  // Answers the request that has come whole, if one has.
  bool Next(Connection& c) {
    const FrameScan scan = ScanFrame(c.in, kKeeperRequestLimit);
    if (scan.state == FrameScan::Broken) {
      Tell(c, "a request too large, or of no kind, ended its connection");
      return false;
    }
    if (scan.state == FrameScan::More) return true;
    const std::string body(scan.body);
    c.in.erase(0, scan.used);
    Answer(c, body);
    return Serve(c);
  }

  void Answer(Connection& c, const std::string& body) {
    const char kind = body[0];
    if (kind == 'R' && body.size() == 1) {
      const std::optional<std::string> content = ReadSharedIni(place_);
      c.out = content ? EncodeFrame('F', Referee(keys_, c.login).Readable(*content)) : EncodeFrame('N', "");
    } else if (kind == 'U') {
      const std::optional<TIniChanges> changes = TIniChanges::Decode(std::string_view(body).substr(1));
      Referee referee(keys_, c.login);
      if (limits_.pace) referee.SetSinceLastEntry(plays_.Since(c.uid));
      IniUpdate done = changes ? UpdateSharedIni(place_, referee.Adjusted(*changes), &referee) : IniUpdate::Refused;
      if (done == IniUpdate::Done && referee.Placed() > 0) plays_.Took(c.uid);
      if (done == IniUpdate::Refused && referee.TooEarly() && !pending_.count(c.uid)) {
        // A second copy of the game of one player that ended soon after
        // the first: its entry is kept and placed when it could have been
        // played; its game shows it meanwhile. One such entry a player.
        const Referee::Early& early = *referee.TooEarly();
        pending_[c.uid] = Pending{early.entry, early.score, c.login, Clock::now() + milliseconds(early.waitMs)};
        Tell(c, "an entry of " + std::to_string(early.score) + " points that came too soon is kept and placed in " +
                    std::to_string(early.waitMs) + " ms");
        done = IniUpdate::Done;
      }
      if (!changes) {
        Tell(c, "an update it does not understand was refused and ended its connection");
        c.endAfterAnswer = true;
      } else if (const std::optional<Refusal>& why = referee.Why(); why && done != IniUpdate::Done) {
        Tell(c, why->forged ? why->why + " and ended its connection" : why->why);
        c.endAfterAnswer = why->forged;
      }
      c.out = EncodeFrame(done == IniUpdate::Done ? 'Y' : done == IniUpdate::Changed ? 'C' : 'N', "");
    } else {
      Tell(c, "a request it does not understand was refused and ended its connection");
      c.out = EncodeFrame('N', "");
      c.endAfterAnswer = true;
    }
    c.sent = 0;
    c.deadline = Clock::now() + milliseconds(limits_.answerMs);
  }

  // Places the entries whose time has come.
  void PlacePending() {
    const Clock::time_point now = Clock::now();
    for (auto it = pending_.begin(); it != pending_.end();) {
      if (it->second.due > now) {
        ++it;
        continue;
      }
      const uid_t uid = it->first;
      const Pending p = it->second;
      it = pending_.erase(it);
      Referee referee(keys_, p.login);
      referee.SetSinceLastEntry(plays_.Since(uid));
      const std::optional<std::string> content = ReadSharedIni(place_);
      const std::optional<TIniChanges> save = content ? referee.Placing(*content, p.entry, p.score) : std::nullopt;
      if (save && UpdateSharedIni(place_, *save, &referee) == IniUpdate::Done) {
        if (referee.Placed() > 0) plays_.Took(uid);
      } else if (content && save) {
        voice_.Say(uid, p.login, "an entry kept until its time could not be placed");
      }
    }
  }

  Clock::time_point NextDue() const {
    Clock::time_point next = Clock::time_point::max();
    for (const auto& [uid, p] : pending_) next = std::min(next, p.due);
    return next;
  }

  struct Pending {
    std::string entry;
    int score = 0;
    std::string login;
    Clock::time_point due;
  };

  const int listener_;
  const int lifeline_;
  const SharedIniPlace& place_;
  const SharedFileKeys& keys_;
  const KeeperLoginOf& loginOf_;
  const KeeperLimits limits_;
  Voice voice_;
  PlayLog plays_;
  std::vector<std::unique_ptr<Connection>> conns_;
  std::set<uid_t> busyTold_;
  std::map<uid_t, Pending> pending_;
  Clock::time_point lastSeen_;
  Clock::time_point acceptPause_;
};

// The keeper of a forked child: standard descriptors on /dev/null but
// stderr, every other closed but those it keeps, no environment; it goes
// with
// the process `game`, also when that is killed. `keep` goes to 3, `also`
// (unless -1) to 4.
bool BecomeKeeperChild(pid_t game, int keep, int also = -1) {
  ::prctl(PR_SET_PDEATHSIG, SIGKILL);
  if (::getppid() != game) return false;
  if (::dup2(keep, 3) != 3) return false;
  if (also >= 0 && ::dup2(also, 4) != 4) return false;
  const int null = ::open("/dev/null", O_RDWR);
  if (null < 0 || ::dup2(null, 0) != 0 || ::dup2(null, 1) != 1) return false;
  ::close_range(also >= 0 ? 5 : 4, ~0u, 0);
  ::clearenv();
  ::signal(SIGPIPE, SIG_IGN);
  return true;
}

}  // namespace

int ServeKeepers(int listener, int first, const SharedIniPlace& place, const SharedFileKeys& keys,
                 const KeeperLoginOf& loginOf, const KeeperLimits& limits, int lifeline) {
  Service service(listener, place, keys, loginOf, limits, lifeline);
  if (first >= 0) {
    ::fcntl(first, F_SETFL, ::fcntl(first, F_GETFL) | O_NONBLOCK);
    service.Take(first);
  }
  return service.Run();
}

pid_t ForkKeeper(const SharedIniPlace& place, const SharedFileKeys& keys, const std::function<std::string()>& loginName,
                 int& gameEnd) {
  gameEnd = -1;
  int ends[2];
  if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, ends) != 0) return -1;
  const pid_t game = ::getpid();
  const pid_t pid = ::fork();
  if (pid < 0) {
    ::close(ends[0]);
    ::close(ends[1]);
    return -1;
  }
  if (pid == 0) {
    if (!BecomeKeeperChild(game, ends[1])) std::_Exit(1);
    const std::string login = loginName();
    std::_Exit(ServeKeepers(
        -1, 3, place, keys, [&login](uid_t) { return login; }, KeeperLimits{}));
  }
  ::close(ends[1]);
  gameEnd = ends[0];
  return pid;
}

pid_t ForkKeeperService(const SharedIniPlace& place, const SharedFileKeys& keys,
                        const std::function<std::string()>& loginName, const KeeperLimits& limits, std::string& address,
                        int& lifeline) {
  lifeline = -1;
  static std::atomic<unsigned> count{0};
  const std::string name = "quorlx-keeper-" + std::to_string(::getpid()) + "-" + std::to_string(count++);
  address = "@" + name;
  const int listener = ::socket(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
  if (listener < 0) return -1;
  struct sockaddr_un addr {};
  addr.sun_family = AF_UNIX;
  std::memcpy(addr.sun_path + 1, name.data(), name.size());
  const socklen_t len = static_cast<socklen_t>(offsetof(struct sockaddr_un, sun_path) + 1 + name.size());
  if (::bind(listener, reinterpret_cast<const struct sockaddr*>(&addr), len) != 0 ||
      ::listen(listener, SOMAXCONN) != 0) {
    ::close(listener);
    return -1;
  }
  int life[2];
  if (::pipe2(life, O_CLOEXEC) != 0) {
    ::close(listener);
    return -1;
  }
  const pid_t game = ::getpid();
  const pid_t pid = ::fork();
  if (pid == 0) {
    if (!BecomeKeeperChild(game, listener, life[0])) std::_Exit(1);
    const std::string login = loginName();
    std::_Exit(ServeKeepers(
        3, -1, place, keys, [&login](uid_t) { return login; }, limits, 4));
  }
  ::close(listener);
  ::close(life[0]);
  if (pid < 0) {
    ::close(life[1]);
    return -1;
  }
  lifeline = life[1];
  return pid;
}

pid_t StartKeeper(const SharedIniPlace& place, const SharedFileKeys& keys,
                  const std::function<std::string()>& loginName) {
  std::string address;
  KeeperLimits limits;
  limits.lingerMs = 0;
  int lifeline = -1;
  const pid_t pid = ForkKeeperService(place, keys, loginName, limits, address, lifeline);
  ConnectKeeper(address, place.folder + "/" + place.name, {::geteuid()}, lifeline);
  return pid;
}
