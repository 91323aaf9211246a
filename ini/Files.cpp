#include "ini/Files.h"

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/random.h>

#include <atomic>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <new>
#include <string_view>
#include <vector>

#include "base/Login.h"
#include "ini/IniStore.h"

namespace ini {

std::optional<std::string> ReadBounded(int fd, const struct stat& st, const std::string& path) {
  if (static_cast<std::uintmax_t>(st.st_size) > kMaxFileBytes) {
    TellDamaged(path, "is larger than 1 MiB");
    return std::nullopt;
  }
  std::string out;
  try {
    out.reserve(static_cast<std::size_t>(st.st_size));
    char buf[16384];
    for (;;) {
      ssize_t n = ::read(fd, buf, sizeof buf);
      if (n < 0 && errno == EINTR) continue;
      if (n < 0) return std::nullopt;
      if (n == 0) break;
      out.append(buf, static_cast<std::size_t>(n));
      if (out.size() > kMaxFileBytes) {
        TellDamaged(path, "is larger than 1 MiB");
        return std::nullopt;
      }
    }
  } catch (const std::bad_alloc&) {
    TellDamaged(path, "cannot be read (out of memory)");
    return std::nullopt;
  }
  if (!WithinBounds(out, path)) return std::nullopt;
  return out;
}

namespace {

bool WriteAll(int fd, std::string_view data) {
  while (!data.empty()) {
    ssize_t n = ::write(fd, data.data(), data.size());
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    data.remove_prefix(static_cast<std::size_t>(n));
  }
  return true;
}

std::string FolderOf(const std::string& path) {
  std::size_t slash = path.rfind('/');
  return slash == npos ? "." : (slash == 0 ? "/" : path.substr(0, slash));
}

// --- A store of texts in place of files (IniStore.h): the same reads and
// edits, the text kept under the file's name.
IniTextStore* g_text_store = nullptr;

std::string BaseName(const std::string& path) {
  std::size_t slash = path.rfind('/');
  return slash == npos ? path : path.substr(slash + 1);
}

bool UpdateInStore(IniTextStore& store, const std::string& path, const std::function<bool(Document&)>& edit,
                   bool mustExist) {
  bool damaged = false;  // a damaged text is never written: the save is refused
  const bool stored = store.Update(BaseName(path), [&](std::optional<std::string>& text) {
    if (!text && mustExist) return false;
    if (text && !WithinBounds(*text, path)) {
      damaged = true;
      return false;
    }
    Document doc = Parse(text.value_or(""));
    if (!edit(doc)) return false;
    text = Serialize(doc);
    return true;
  });
  return stored && !damaged;
}

// Whether users other than the owner may create or replace files in the
// folder (a shared games folder, /tmp).
bool OthersMayWrite(const std::string& folder) {
  struct stat st;
  return ::stat(folder.c_str(), &st) == 0 && (st.st_mode & (S_IWGRP | S_IWOTH));
}

}  // namespace

// Reading follows a symbolic link, except in a folder that others may
// write in: there a link may have been planted by another user to show
// the text of a file of theirs, so it reads as a missing file. Anything
// but a readable regular file reads as a missing one.
std::optional<std::string> ReadFile(const std::string& path, bool* refused) {
  bool unread = false;
  bool& no = refused ? *refused : unread;
  no = false;
  if (IniTextStore* store = CurrentIniTextStore()) {
    std::optional<std::string> text = store->Read(BaseName(path));
    if (text && !WithinBounds(*text, path)) {
      no = true;
      return std::nullopt;
    }
    return text;
  }
  const bool shared = OthersMayWrite(FolderOf(path));
  Fd fd(::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | (shared ? O_NOFOLLOW : 0)));
  if (!fd.ok()) {
    if (shared && errno == ELOOP) {
      static std::atomic<bool> told{false};
      if (!told.exchange(true))
        std::fprintf(stderr, "quorlx: %s is a symbolic link in a folder that others may write in; not read\n",
                     path.c_str());
    }
    no = errno != ENOENT && errno != ENOTDIR && errno != ELOOP;
    return std::nullopt;
  }
  struct stat st;
  if (::fstat(fd.get(), &st) != 0 || !S_ISREG(st.st_mode)) {
    no = true;
    return std::nullopt;
  }
  std::optional<std::string> text = ReadBounded(fd.get(), st, path);
  no = !text;
  return text;
}

namespace {

std::string WithoutTrailingSlashes(std::string path) {
  while (!path.empty() && path.back() == '/') path.pop_back();
  return path;
}

}  // namespace

// $XDG_DATA_HOME/quorlx when set and absolute, else ~/.local/share/quorlx;
// empty when there is no home folder at all.
std::string DataFolder() {
  const char* xdg = std::getenv("XDG_DATA_HOME");
  if (xdg && xdg[0] == '/') return WithoutTrailingSlashes(xdg) + "/quorlx";
  const char* home = std::getenv("HOME");
  std::string h = home ? home : "";
  if (h.empty()) h = HomeFolderOf(getuid());
  if (h.empty()) return {};
  return WithoutTrailingSlashes(h) + "/.local/share/quorlx";
}

// mkdir -p with mode 0700 for every folder it creates.
void MakeFolders(const std::string& folder) {
  for (std::size_t pos = 1; pos <= folder.size(); ++pos) {
    if (pos == folder.size() || folder[pos] == '/') {
      std::string part = folder.substr(0, pos);
      if (::mkdir(part.c_str(), 0700) != 0 && errno != EEXIST) return;
    }
  }
}

namespace {

// Temporary names: ".NAME.PID.RANDOM.tmp", so that one left behind by a
// process killed between linking and renaming can be told apart and swept.
std::string TempName(const std::string& base) {
  static std::atomic<unsigned> counter{0};
  unsigned r = 0;
  if (getrandom(&r, sizeof r, GRND_NONBLOCK) != static_cast<ssize_t>(sizeof r))
    r = (static_cast<unsigned>(getpid()) * 2654435761u) ^ (++counter * 40503u);
  char tail[48];
  std::snprintf(tail, sizeof tail, ".%ld.%08x.tmp", static_cast<long>(getpid()), r);
  return "." + base + tail;
}

// Removes temporary files of this file name left by writers that died.
// Called with the folder lock held, so no live writer is in the middle.
void SweepStaleTemps(int dirFd, const std::string& base) {
  int copy = ::openat(dirFd, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (copy < 0) return;
  DIR* dir = ::fdopendir(copy);
  if (!dir) {
    ::close(copy);
    return;
  }
  const std::string prefix = "." + base + ".";
  const std::string_view suffix = ".tmp";
  std::vector<std::string> stale;
  while (struct dirent* e = ::readdir(dir)) {
    std::string_view name = e->d_name;
    if (name.size() <= prefix.size() + suffix.size() || name.substr(0, prefix.size()) != prefix ||
        name.substr(name.size() - suffix.size()) != suffix)
      continue;
    std::string_view mid = name.substr(prefix.size(), name.size() - prefix.size() - suffix.size());
    std::size_t dot = mid.find('.');
    if (dot == npos || dot == 0 || mid.size() - dot - 1 != 8) continue;
    long pid = 0;
    bool digits = true;
    for (char c : mid.substr(0, dot)) {
      if (c < '0' || c > '9' || pid > 100000000) digits = false;
      else pid = pid * 10 + (c - '0');
    }
    if (!digits || pid <= 0) continue;
    if (::kill(static_cast<pid_t>(pid), 0) == 0 || errno != ESRCH) continue;
    stale.emplace_back(name);
  }
  ::closedir(dir);
  for (const std::string& name : stale) ::unlinkat(dirFd, name.c_str(), 0);
}

// How the new file's permissions are set.
struct NewMode {
  mode_t createMode = 0666;     // subject to the umask
  std::optional<mode_t> exact;  // the old file's bits
  std::optional<gid_t> group;   // the old file's group
  bool addGroupWrite = false;   // new file in a setgid (shared) folder
};

// Writes the content, sets the permissions and makes it durable.
bool Fill(int fd, std::string_view data, const NewMode& m) {
  if (!WriteAll(fd, data)) return false;
  if (m.group) (void)::fchown(fd, static_cast<uid_t>(-1), *m.group);  // best effort
  if (m.exact) {
    if (::fchmod(fd, *m.exact) != 0) return false;
  } else if (m.addGroupWrite) {
    struct stat st;
    if (::fstat(fd, &st) == 0) (void)::fchmod(fd, (st.st_mode & 0777) | S_IWGRP);
  }
  return ::fsync(fd) == 0;
}

enum class Outcome { Done, Failed, Unsupported };

// The preferred way: an unnamed file that only gets a name once complete,
// so a kill before that leaves nothing behind.
Outcome ReplaceViaUnnamed(int dirFd, const std::string& base, std::string_view data, const NewMode& m) {
  Fd fd(::openat(dirFd, ".", O_TMPFILE | O_WRONLY | O_CLOEXEC, m.createMode));
  if (!fd.ok())
    return (errno == EISDIR || errno == EOPNOTSUPP || errno == EINVAL) ? Outcome::Unsupported : Outcome::Failed;
  if (!Fill(fd.get(), data, m)) return Outcome::Failed;
  char proc[64];
  std::snprintf(proc, sizeof proc, "/proc/self/fd/%d", fd.get());
  for (int attempt = 0; attempt < 100; ++attempt) {
    const std::string name = TempName(base);
    if (::linkat(AT_FDCWD, proc, dirFd, name.c_str(), AT_SYMLINK_FOLLOW) != 0) {
      if (errno == EEXIST) continue;
      return Outcome::Unsupported;  // e.g. no /proc; the named way tells real failures
    }
    if (::renameat(dirFd, name.c_str(), dirFd, base.c_str()) != 0) {
      ::unlinkat(dirFd, name.c_str(), 0);
      return Outcome::Failed;
    }
    return Outcome::Done;
  }
  return Outcome::Failed;
}

// For file systems without unnamed files: an exclusively created temporary.
bool ReplaceViaNamed(int dirFd, const std::string& base, std::string_view data, const NewMode& m) {
  Fd fd;
  std::string name;
  for (int attempt = 0; attempt < 100 && !fd.ok(); ++attempt) {
    name = TempName(base);
    fd.Reset(::openat(dirFd, name.c_str(), O_CREAT | O_EXCL | O_WRONLY | O_NOFOLLOW | O_CLOEXEC, m.createMode));
    if (!fd.ok() && errno != EEXIST) return false;
  }
  if (!fd.ok()) return false;
  if (!Fill(fd.get(), data, m) || !fd.Close() || ::renameat(dirFd, name.c_str(), dirFd, base.c_str()) != 0) {
    ::unlinkat(dirFd, name.c_str(), 0);
    return false;
  }
  return true;
}

}  // namespace

bool Update(const std::string& path, const std::function<bool(Document&)>& edit, bool mustExist) {
  if (IniTextStore* store = CurrentIniTextStore()) return UpdateInStore(*store, path, edit, mustExist);
  std::size_t slash = path.rfind('/');
  std::string dir = FolderOf(path);
  std::string base = slash == npos ? path : path.substr(slash + 1);
  if (base.empty() || base == "." || base == "..") return false;

  bool canList = true;
  Fd dirFd(::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (!dirFd.ok() && errno == EACCES) {
    // A folder we may write in but not list: no lock, no sweep.
    dirFd.Reset(::open(dir.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC));
    canList = false;
  }
  if (!dirFd.ok()) return false;
  if (canList) {
    while (::flock(dirFd.get(), LOCK_EX) != 0 && errno == EINTR) {}
  }

  // Opening for writing proves the right to write the file (a read-only
  // file is refused even though renaming over it would succeed) and, with
  // O_NOFOLLOW, refuses a symbolic link.
  NewMode mode;
  std::string content;
  Fd old(::openat(dirFd.get(), base.c_str(), O_RDWR | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
  if (old.ok()) {
    struct stat st;
    if (::fstat(old.get(), &st) != 0 || !S_ISREG(st.st_mode)) return false;
    std::optional<std::string> text = ReadBounded(old.get(), st, path);
    if (!text) return false;
    content = std::move(*text);
    mode.createMode = 0600;
    mode.exact = st.st_mode & 0777;
    mode.group = st.st_gid;
    old.Reset();
  } else if (errno == ENOENT) {
    if (mustExist) return true;
    struct stat ds;
    mode.addGroupWrite = ::fstat(dirFd.get(), &ds) == 0 && (ds.st_mode & S_ISGID);
  } else {
    return false;
  }

  // Every save sweeps, also one that finds nothing to change.
  if (canList) SweepStaleTemps(dirFd.get(), base);
  Document doc = Parse(content);
  if (!edit(doc)) return true;
  const std::string data = Serialize(doc);

  Outcome outcome = ReplaceViaUnnamed(dirFd.get(), base, data, mode);
  if (outcome == Outcome::Unsupported)
    outcome = ReplaceViaNamed(dirFd.get(), base, data, mode) ? Outcome::Done : Outcome::Failed;
  if (outcome != Outcome::Done) return false;
  // Makes the rename durable; the new content is in place whatever this answers.
  if (canList) (void)::fsync(dirFd.get());
  return true;
}

}  // namespace ini

void SetIniTextStore(IniTextStore* store) { ini::g_text_store = store; }
IniTextStore* CurrentIniTextStore() { return ini::g_text_store; }
