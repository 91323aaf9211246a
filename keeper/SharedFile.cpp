// The shared file, rewritten in place under a lock on its companion, which
// also holds each new content until it is in the file.
#include "keeper/SharedFile.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <new>
#include <string_view>

#include "ini/Files.h"
#include "ini/Text.h"

namespace ini {
namespace {

// The companion's header: a mark, the content's length and checksum.
constexpr std::string_view kJournalMark = "QXJ1";
constexpr std::size_t kJournalHeader = 12;
// The lock is asked for this many times, kLockPause apart: about 3 s.
constexpr int kLockTries = 300;
constexpr long kLockPauseNs = 10'000'000;

std::uint32_t Checksum(std::string_view data) {
  std::uint32_t h = 2166136261u;  // FNV-1a
  for (char c : data) h = (h ^ static_cast<unsigned char>(c)) * 16777619u;
  return h;
}

// Up to `limit` + 1 bytes from the start of the file.
std::optional<std::string> ReadUpTo(int fd, std::size_t limit) {
  std::string out;
  char buf[16384];
  for (off_t at = 0;;) {
    const std::size_t want = std::min(sizeof buf, limit + 1 - out.size());
    if (want == 0) return out;
    const ssize_t n = ::pread(fd, buf, want, at);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return std::nullopt;
    if (n == 0) return out;
    out.append(buf, static_cast<std::size_t>(n));
    at += n;
  }
}

void Say(const SharedIniPlace& place, const std::string& name, const char* what) {
  std::fprintf(stderr, "quorlx: %s/%s %s\n", place.folder.c_str(), name.c_str(), what);
}

// The file and its companion, opened and checked, with the lock held for
// the object's lifetime and a companion left by a killed save applied.
class SharedSession {
 public:
  explicit SharedSession(const SharedIniPlace& place) : place_(place) {}

  bool Open() {
    dir_.Reset(::open(place_.folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (!dir_.ok()) {
      Say(place_, "", "cannot be opened");
      return false;
    }
    const std::string journalName = place_.name + ".journal";
    if (!OpenChecked(journal_, journalName)) return false;
    int tries = 0;
    while (::flock(journal_.get(), LOCK_EX | LOCK_NB) != 0) {
      if (errno != EWOULDBLOCK && errno != EINTR) return false;
      if (++tries >= kLockTries) {
        Say(place_, journalName, "stays locked; given up");
        return false;
      }
      const struct timespec pause = {0, kLockPauseNs};
      ::nanosleep(&pause, nullptr);
    }
    if (!OpenChecked(file_, place_.name)) return false;
    return Recover();
  }

  // The file's bytes; nothing when it cannot be read or is damaged (too
  // large, a line too long), which is said once.
  std::optional<std::string> Content() {
    struct stat st;
    if (::fstat(file_.get(), &st) != 0) return std::nullopt;
    return ReadBounded(file_.get(), st, place_.folder + "/" + place_.name);
  }

  // The new content: into the companion, then into the file, then the
  // companion emptied. A kill between any two steps leaves a companion
  // that is either incomplete (the file still old) or complete (copied
  // into the file by the next one to come).
  bool Save(std::string_view data) {
    std::string record(kJournalMark);
    PutU32(record, static_cast<std::uint32_t>(data.size()));
    PutU32(record, Checksum(data));
    record += data;
    if (Write(journal_.get(), record) && ::fsync(journal_.get()) == 0 && Install(data)) return true;
    // A refused write (the disk full, a quota, a limit) is said with its
    // reason; the companion makes the file the old content or the new.
    const std::string why = std::string("could not be saved: ") + std::strerror(errno);
    Say(place_, place_.name, why.c_str());
    return false;
  }

 private:
  // Whole content of `fd` replaced by `data`, durably.
  static bool Write(int fd, std::string_view data) {
    for (off_t at = 0; at < static_cast<off_t>(data.size());) {
      const ssize_t n = ::pwrite(fd, data.data() + at, data.size() - static_cast<std::size_t>(at), at);
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) return false;
      at += n;
    }
    return ::ftruncate(fd, static_cast<off_t>(data.size())) == 0;
  }

  // The companion's emptying needs no flush of its own: a companion that
  // comes back after a power cut holds what the file holds already.
  bool Install(std::string_view data) {
    if (!Write(file_.get(), data) || ::fsync(file_.get()) != 0) return false;
    return ::ftruncate(journal_.get(), 0) == 0;
  }

  // A complete companion is the newest save: it goes into the file. An
  // incomplete one is from a save killed before the file was touched.
  bool Recover() {
    std::optional<std::string> j = ReadUpTo(journal_.get(), kMaxFileBytes + kJournalHeader);
    if (!j) return false;
    if (j->empty()) return true;
    const std::string_view r = *j;
    if (r.size() >= kJournalHeader && r.substr(0, 4) == kJournalMark &&
        GetU32(r.substr(4)) == r.size() - kJournalHeader && GetU32(r.substr(8)) == Checksum(r.substr(kJournalHeader)))
      return Install(r.substr(kJournalHeader));
    return ::ftruncate(journal_.get(), 0) == 0 && ::fsync(journal_.get()) == 0;
  }

  // A file that someone else could have written or replaced is not used:
  // it must be a regular file of the installation's owner that others
  // may not write.
  bool OpenChecked(Fd& fd, const std::string& name) {
    fd.Reset(::openat(dir_.get(), name.c_str(), O_RDWR | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
    if (!fd.ok()) {
      Say(place_, name, errno == ELOOP ? "is a symbolic link; not used" : "cannot be opened");
      return false;
    }
    struct stat st;
    if (::fstat(fd.get(), &st) != 0 || !S_ISREG(st.st_mode)) {
      Say(place_, name, "is no regular file; not used");
      return false;
    }
    if (st.st_uid != place_.owner || (st.st_mode & S_IWOTH)) {
      Say(place_, name, "has another owner or is writable by others; not used");
      return false;
    }
    return true;
  }

  const SharedIniPlace& place_;
  Fd dir_, journal_, file_;
};

}  // namespace
}  // namespace ini

std::optional<std::string> ReadSharedIni(const SharedIniPlace& place) {
  try {
    ini::SharedSession s(place);
    if (!s.Open()) return std::nullopt;
    return s.Content();
  } catch (const std::bad_alloc&) { return std::nullopt; }
}

IniUpdate UpdateSharedIni(const SharedIniPlace& place, const TIniChanges& changes, SharedFileCheck* check) {
  try {
    ini::SharedSession s(place);
    if (!s.Open()) return IniUpdate::Refused;
    std::optional<std::string> content = s.Content();
    if (!content) return IniUpdate::Refused;
    ini::Document doc = ini::Parse(*content);
    if (check && !check->Before(doc, changes)) return IniUpdate::Refused;
    if (!ini::ExpectationsHold(doc, changes)) return IniUpdate::Changed;
    if (!ini::ApplyChanges(doc, changes)) return IniUpdate::Done;
    if (check && !check->After(doc)) return IniUpdate::Refused;
    const std::string data = ini::Serialize(doc);
    // A change that would leave the file damaged for every player is not made.
    if (data.size() > ini::kMaxFileBytes || ini::HasLongLine(data)) {
      ini::Say(place, place.name, "would grow beyond what a settings file may hold; not rewritten");
      return IniUpdate::Refused;
    }
    return s.Save(data) ? IniUpdate::Done : IniUpdate::Refused;
  } catch (const std::bad_alloc&) {
    return IniUpdate::Refused;  // out of memory: refused like any failed write
  }
}
