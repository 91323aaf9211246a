#include "platform/IniFiles.h"

#include <dirent.h>
#include <fcntl.h>
#include <pwd.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <new>
#include <optional>
#include <set>
#include <string_view>
#include <vector>

#include "platform/IniStore.h"

namespace {

constexpr std::string_view kBom = "\xEF\xBB\xBF";
constexpr std::size_t npos = std::string::npos;

// ---------------------------------------------------------------- text

bool IsBlank(char c) { return c == ' ' || c == '\t'; }

std::string_view Trim(std::string_view s) {
  while (!s.empty() && IsBlank(s.front())) s.remove_prefix(1);
  while (!s.empty() && IsBlank(s.back())) s.remove_suffix(1);
  return s;
}

char AsciiUpper(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 32) : c; }

bool IsAscii(std::string_view s) {
  for (char c : s)
    if (static_cast<unsigned char>(c) >= 0x80) return false;
  return true;
}

// Names compare without regard to case; letters beyond ASCII (a login name
// such as "Jürgen") too, as long as the name is valid UTF-8.
bool SameName(std::string_view a, std::string_view b) {
  if (a.size() == b.size()) {
    bool same = true;
    for (std::size_t i = 0; i < a.size() && same; ++i) same = AsciiUpper(a[i]) == AsciiUpper(b[i]);
    if (same) return true;
  }
  if (IsAscii(a) || IsAscii(b)) return false;
  const std::string sa(a), sb(b);
  const std::u32string ua = Utf8ToU32(sa), ub = Utf8ToU32(sb);
  if (ua.size() != ub.size() || U32ToUtf8(ua) != sa || U32ToUtf8(ub) != sb) return false;
  for (std::size_t i = 0; i < ua.size(); ++i)
    if (UpperChar(ua[i]) != UpperChar(ub[i])) return false;
  return true;
}

// Whether the bytes are well-formed UTF-8 (no overlong forms, no
// surrogates, nothing beyond U+10FFFF).
bool IsUtf8(std::string_view s) {
  std::size_t i = 0;
  while (i < s.size()) {
    const unsigned char c = static_cast<unsigned char>(s[i]);
    if (c < 0x80) {
      ++i;
      continue;
    }
    std::size_t n;
    unsigned char lo = 0x80, hi = 0xBF;
    if (c >= 0xC2 && c <= 0xDF) n = 1;
    else if (c >= 0xE0 && c <= 0xEF) {
      n = 2;
      if (c == 0xE0) lo = 0xA0;
      if (c == 0xED) hi = 0x9F;
    } else if (c >= 0xF0 && c <= 0xF4) {
      n = 3;
      if (c == 0xF0) lo = 0x90;
      if (c == 0xF4) hi = 0x8F;
    } else {
      return false;
    }
    if (i + n >= s.size()) return false;
    for (std::size_t k = 1; k <= n; ++k) {
      const unsigned char b = static_cast<unsigned char>(s[i + k]);
      if (k == 1 ? (b < lo || b > hi) : (b < 0x80 || b > 0xBF)) return false;
    }
    i += n + 1;
  }
  return true;
}

// Windows-1252 as UTF-8; the five bytes it leaves undefined become U+FFFD.
std::string Cp1252ToUtf8(std::string_view s) {
  static const char16_t kHigh[32] = {
      0x20AC, 0xFFFD, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
      0x2039, 0x0152, 0xFFFD, 0x017D, 0xFFFD, 0xFFFD, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
      0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0xFFFD, 0x017E, 0x0178};
  std::u32string out;
  out.reserve(s.size());
  for (char ch : s) {
    const unsigned char c = static_cast<unsigned char>(ch);
    out.push_back(c >= 0x80 && c < 0xA0 ? kHigh[c - 0x80] : c);
  }
  return U32ToUtf8(out);
}

// A name or value of the file as UTF-8 text.
std::string AsText(std::string_view s) {
  return IsUtf8(s) ? std::string(s) : Cp1252ToUtf8(s);
}

// A name of the file (in whatever encoding it came) against a name asked for.
bool NameMatches(std::string_view inFile, std::string_view name) {
  if (SameName(inFile, name)) return true;
  return !IsUtf8(inFile) && SameName(Cp1252ToUtf8(inFile), name);
}

// The text after a UTF-16 byte-order mark as UTF-8, or nothing when it is
// no UTF-16: an odd length, a lone surrogate, or a CR or LF byte that is
// not a 16-bit line break of its own (a file of bytes that merely starts
// with the two bytes of a mark).
std::optional<std::string> Utf16ToUtf8(std::string_view s, bool bigEndian) {
  if (s.size() % 2 != 0) return std::nullopt;
  std::u32string out;
  out.reserve(s.size() / 2);
  auto unit = [&](std::size_t i) -> char32_t {
    const unsigned char a = static_cast<unsigned char>(s[i]), b = static_cast<unsigned char>(s[i + 1]);
    return bigEndian ? (a << 8 | b) : (b << 8 | a);
  };
  auto isBreakByte = [&](std::size_t i) { return s[i] == '\n' || s[i] == '\r'; };
  for (std::size_t i = 0; i < s.size(); i += 2) {
    const char32_t u = unit(i);
    if ((isBreakByte(i) || isBreakByte(i + 1)) && u != U'\n' && u != U'\r') return std::nullopt;
    if (u >= 0xDC00 && u <= 0xDFFF) return std::nullopt;
    if (u >= 0xD800 && u <= 0xDBFF) {
      const char32_t v = i + 3 < s.size() ? unit(i + 2) : 0;
      if (v < 0xDC00 || v > 0xDFFF) return std::nullopt;
      out.push_back(0x10000 + ((u - 0xD800) << 10) + (v - 0xDC00));
      i += 2;
      continue;
    }
    out.push_back(u);
  }
  return U32ToUtf8(out);
}

// The safe form of a text written into the file: no line break or NUL can
// start a line of its own.
std::string SafeValue(std::string_view s) {
  std::string out(s);
  for (char& c : out)
    if (c == '\r' || c == '\n' || c == '\0') c = ' ';
  return out;
}

// A key name can neither carry a value of its own ("=") nor look like a
// section header or a comment line, and has no blanks around it, so that
// the line written is found again by the same name. Every leading blank,
// ";" and "[" goes: ";;a", "[[a" and "; ;a" are all the key "a".
std::string SafeKey(std::string_view s) {
  std::string out = SafeValue(s);
  for (char& c : out)
    if (c == '=') c = ' ';
  std::string_view t = out;
  while (!t.empty() && (IsBlank(t.front()) || t.front() == ';' || t.front() == '[')) t.remove_prefix(1);
  return std::string(Trim(t));
}

// A section name cannot end its header early ("]").
std::string SafeSection(std::string_view s) {
  std::string out = SafeValue(s);
  for (char& c : out)
    if (c == ']') c = ' ';
  return std::string(Trim(out));
}

// ---------------------------------------------------------------- the document

// One line of the file; its ending ("\n", "\r\n", or "" for a last line
// without one) is kept apart so that untouched lines are written back as
// they were.
struct Line {
  std::string text;
  std::string end;
};

struct Document {
  std::string bom;
  std::vector<Line> lines;
};

Document Parse(std::string_view content) {
  Document doc;
  std::string decoded;
  if (content.substr(0, kBom.size()) == kBom) {
    doc.bom = kBom;
    content.remove_prefix(kBom.size());
  } else if (content.size() >= 2 && (content.substr(0, 2) == "\xFF\xFE" || content.substr(0, 2) == "\xFE\xFF")) {
    // UTF-16 from an older version: read as text, written back as UTF-8.
    // Bytes that only start like it are read as bytes, every line kept.
    std::optional<std::string> text = Utf16ToUtf8(content.substr(2), content[0] == '\xFE');
    if (text) {
      decoded = std::move(*text);
      content = decoded;
      // A second mark would turn into a UTF-8 mark when written back and
      // change what the first line is; it is no text either way.
      while (content.substr(0, kBom.size()) == kBom) content.remove_prefix(kBom.size());
    }
  }
  doc.lines.reserve(static_cast<std::size_t>(std::count(content.begin(), content.end(), '\n')) + 1);
  while (!content.empty()) {
    std::size_t nl = content.find('\n');
    Line line;
    if (nl == npos) {
      line.text = content;
      content = {};
    } else {
      std::size_t textEnd = nl;
      if (textEnd > 0 && content[textEnd - 1] == '\r') --textEnd;
      line.text = content.substr(0, textEnd);
      line.end = content.substr(textEnd, nl + 1 - textEnd);
      content.remove_prefix(nl + 1);
    }
    doc.lines.push_back(std::move(line));
  }
  return doc;
}

std::string Serialize(const Document& doc) {
  std::string out = doc.bom;
  for (const Line& line : doc.lines) {
    out += line.text;
    out += line.end;
  }
  return out;
}

enum class Kind { Other, Section, Key };

struct Parsed {
  Kind kind = Kind::Other;
  std::string_view name;
  std::string_view value;
};

Parsed Classify(std::string_view text) {
  Parsed p;
  std::string_view t = Trim(text);
  if (t.empty() || t.front() == ';') return p;
  if (t.front() == '[') {
    std::size_t close = t.find(']');
    if (close == npos) return p;
    p.kind = Kind::Section;
    p.name = Trim(t.substr(1, close - 1));
    return p;
  }
  std::size_t eq = t.find('=');
  if (eq == npos) return p;
  p.kind = Kind::Key;
  p.name = Trim(t.substr(0, eq));
  p.value = Trim(t.substr(eq + 1));
  return p;
}

std::size_t FindSection(const Document& doc, std::string_view name) {
  for (std::size_t i = 0; i < doc.lines.size(); ++i) {
    Parsed p = Classify(doc.lines[i].text);
    if (p.kind == Kind::Section && NameMatches(p.name, name)) return i;
  }
  return npos;
}

// The key lines of the section whose header is at line `header`, in order.
std::vector<std::size_t> KeyLines(const Document& doc, std::size_t header) {
  std::vector<std::size_t> keys;
  for (std::size_t i = header + 1; i < doc.lines.size(); ++i) {
    Parsed p = Classify(doc.lines[i].text);
    if (p.kind == Kind::Section) break;
    if (p.kind == Kind::Key) keys.push_back(i);
  }
  return keys;
}

std::size_t FindKey(const Document& doc, std::size_t header, std::string_view key) {
  for (std::size_t i : KeyLines(doc, header))
    if (NameMatches(Classify(doc.lines[i].text).name, key)) return i;
  return npos;
}

// The line ending of new lines: the one the file uses, LF for a new file.
std::string FileLineEnd(const Document& doc) {
  for (const Line& line : doc.lines)
    if (!line.end.empty()) return line.end;
  return "\n";
}

// Sets the key's value; false when the key already had it, byte for byte,
// so that its line stays as found.
bool SetValue(Document& doc, const std::string& section, const std::string& key,
              const std::string& value) {
  const std::string text = key + "=" + value;
  const std::string nl = FileLineEnd(doc);
  std::size_t header = FindSection(doc, section);
  if (header == npos) {
    if (!doc.lines.empty() && doc.lines.back().end.empty()) doc.lines.back().end = nl;
    doc.lines.push_back({"[" + section + "]", nl});
    doc.lines.push_back({text, nl});
    return true;
  }
  std::size_t at = FindKey(doc, header, key);
  if (at != npos) {
    if (Classify(doc.lines[at].text).value == value) return false;
    doc.lines[at].text = text;
    return true;
  }
  std::vector<std::size_t> keys = KeyLines(doc, header);
  std::size_t after = keys.empty() ? header : keys.back();
  if (doc.lines[after].end.empty()) doc.lines[after].end = nl;
  const std::string end = doc.lines[after].end;
  doc.lines.insert(doc.lines.begin() + static_cast<std::ptrdiff_t>(after) + 1, Line{text, end});
  return true;
}

// Removes every line of the key in the section, in one pass over the
// section's lines; false when there was none.
bool RemoveKey(Document& doc, const std::string& section, const std::string& key) {
  std::size_t header = FindSection(doc, section);
  if (header == npos) return false;
  std::size_t end = header + 1;
  while (end < doc.lines.size() && Classify(doc.lines[end].text).kind != Kind::Section) ++end;
  const auto first = doc.lines.begin() + static_cast<std::ptrdiff_t>(header) + 1;
  const auto last = doc.lines.begin() + static_cast<std::ptrdiff_t>(end);
  const auto kept = std::remove_if(first, last, [&](const Line& line) {
    const Parsed p = Classify(line.text);
    return p.kind == Kind::Key && NameMatches(p.name, key);
  });
  if (kept == last) return false;
  doc.lines.erase(kept, last);
  return true;
}

// ---------------------------------------------------------------- files

class Fd {
 public:
  explicit Fd(int fd = -1) : fd_(fd) {}
  Fd(const Fd&) = delete;
  Fd& operator=(const Fd&) = delete;
  ~Fd() { Reset(); }
  int get() const { return fd_; }
  bool ok() const { return fd_ >= 0; }
  void Reset(int fd = -1) {
    if (fd_ >= 0) ::close(fd_);
    fd_ = fd;
  }
  // Closes now and tells whether the close reported no error.
  bool Close() {
    int fd = fd_;
    fd_ = -1;
    return fd < 0 || ::close(fd) == 0;
  }

 private:
  int fd_;
};

// The bounds of a file that is read at all: 1 MiB holds ten thousand
// players' sections, and no line the game writes comes near 4 KiB. A larger
// file, or one with a longer line, is damaged: it reads as a missing file
// and is never written (a save is refused), so nothing of it is lost.
constexpr std::size_t kMaxFileBytes = std::size_t{1} << 20;
constexpr std::size_t kMaxLineBytes = 4096;

// Says once per file and reason why it is not read.
void TellDamaged(const std::string& path, const char* why) {
  static std::set<std::string> told;
  if (told.insert(path + '\n' + why).second)
    std::fprintf(stderr, "quorlx: %s %s; it is read as empty and not written\n", path.c_str(), why);
}

bool HasLongLine(std::string_view s) {
  for (std::size_t start = 0;;) {
    const std::size_t nl = s.find('\n', start);
    if ((nl == npos ? s.size() : nl) - start > kMaxLineBytes) return true;
    if (nl == npos) return false;
    start = nl + 1;
  }
}

// Whether a text read whole is small enough to be parsed; a damaged one
// is told.
bool WithinBounds(std::string_view text, const std::string& path) {
  if (text.size() > kMaxFileBytes) {
    TellDamaged(path, "is larger than 1 MiB");
    return false;
  }
  if (HasLongLine(text)) {
    TellDamaged(path, "has a line longer than 4096 bytes");
    return false;
  }
  return true;
}

// The whole content of an open file, or nothing when reading fails or the
// file is damaged (which is told). Reads no more than the bound allows,
// whatever size the file claims.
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

// Reading follows a symbolic link, except in a folder that others may
// write in: there a link may have been planted by another user to show
// the text of a file of theirs, so it reads as a missing file. Anything
// but a readable regular file reads as a missing one.
std::optional<std::string> ReadFile(const std::string& path) {
  if (IniTextStore* store = CurrentIniTextStore()) {
    std::optional<std::string> text = store->Read(BaseName(path));
    if (text && !WithinBounds(*text, path)) return std::nullopt;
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
    return std::nullopt;
  }
  struct stat st;
  if (::fstat(fd.get(), &st) != 0 || !S_ISREG(st.st_mode)) return std::nullopt;
  return ReadBounded(fd.get(), st, path);
}

// The transports of routed files.
struct Route {
  std::string path;
  std::shared_ptr<IniTransport> transport;
};
std::vector<Route>& Routes() {
  static std::vector<Route> routes;
  return routes;
}

IniTransport* RouteOf(const std::string& path) {
  for (const Route& r : Routes())
    if (r.path == path) return r.transport.get();
  return nullptr;
}

// The file's bytes, from the disk or through its transport.
std::optional<std::string> ReadContent(const std::string& path) {
  if (IniTransport* t = RouteOf(path)) return t->Read();
  return ReadFile(path);
}

// The file's lines; nothing when it is missing, unreadable or damaged.
// A routed file is read through its transport, whose own end applies the
// same bounds.
std::optional<Document> Load(const std::string& path) {
  std::optional<std::string> content = ReadContent(path);
  if (!content) return std::nullopt;
  try {
    return Parse(*content);
  } catch (const std::bad_alloc&) {
    TellDamaged(path, "cannot be read (out of memory)");
    return std::nullopt;
  }
}

std::string WithoutTrailingSlashes(std::string path) {
  while (!path.empty() && path.back() == '/') path.pop_back();
  return path;
}

// $XDG_DATA_HOME/quorlx when set and absolute, else ~/.local/share/quorlx;
// empty when there is no home folder at all.
std::string DataFolder() {
  const char* xdg = std::getenv("XDG_DATA_HOME");
  if (xdg && xdg[0] == '/') return WithoutTrailingSlashes(xdg) + "/quorlx";
  const char* home = std::getenv("HOME");
  std::string h = home ? home : "";
  if (h.empty()) {
    struct passwd pw;
    struct passwd* found = nullptr;
    std::vector<char> buf(16384);
    if (getpwuid_r(getuid(), &pw, buf.data(), buf.size(), &found) == 0 && found && found->pw_dir)
      h = found->pw_dir;
  }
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
  mode_t createMode = 0666;      // subject to the umask
  std::optional<mode_t> exact;   // the old file's bits
  std::optional<gid_t> group;    // the old file's group
  bool addGroupWrite = false;    // new file in a setgid (shared) folder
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
    return (errno == EISDIR || errno == EOPNOTSUPP || errno == EINVAL) ? Outcome::Unsupported
                                                                       : Outcome::Failed;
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
    fd.Reset(::openat(dirFd, name.c_str(), O_CREAT | O_EXCL | O_WRONLY | O_NOFOLLOW | O_CLOEXEC,
                      m.createMode));
    if (!fd.ok() && errno != EEXIST) return false;
  }
  if (!fd.ok()) return false;
  if (!Fill(fd.get(), data, m) || !fd.Close() ||
      ::renameat(dirFd, name.c_str(), dirFd, base.c_str()) != 0) {
    ::unlinkat(dirFd, name.c_str(), 0);
    return false;
  }
  return true;
}

// Reads the file, lets `edit` change it and, when it did, replaces the file
// by the new content. False when the system refused the write.
// `mustExist`: a missing file is left alone (nothing to delete) and counts as done.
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
    while (::flock(dirFd.get(), LOCK_EX) != 0 && errno == EINTR) {
    }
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

// The value of a key; nothing when the section or the key is missing.
std::optional<std::string> Lookup(const Document& doc, const std::string& section,
                                  const std::string& key) {
  std::size_t header = FindSection(doc, SafeSection(section));
  if (header == npos) return std::nullopt;
  std::size_t at = FindKey(doc, header, SafeKey(key));
  if (at == npos) return std::nullopt;
  return AsText(Classify(doc.lines[at].text).value);
}

// Whether every expectation among the changes holds in the document: an
// expected value is compared as read, not in the form a write gives it.
bool ExpectationsHold(const Document& doc, const TIniChanges& changes) {
  for (const TIniChanges::Change& c : changes.Changes())
    if (c.kind == TIniChanges::Kind::Expect && Lookup(doc, c.section, c.key).value_or(c.def) != c.value)
      return false;
  return true;
}

// Applies the writes and deletes in their order, in the safe forms of their
// names and values; false when the document stayed as it was.
bool ApplyChanges(Document& doc, const TIniChanges& changes) {
  bool changed = false;
  for (const TIniChanges::Change& c : changes.Changes()) {
    const std::string section = SafeSection(c.section), key = SafeKey(c.key);
    if (c.kind == TIniChanges::Kind::Write) changed = SetValue(doc, section, key, SafeValue(c.value)) || changed;
    else if (c.kind == TIniChanges::Kind::Delete) changed = RemoveKey(doc, section, key) || changed;
  }
  return changed;
}

// The same, read from the file; nothing when the file is missing too.
std::optional<std::string> Lookup(const std::string& path, const std::string& section,
                                  const std::string& key) {
  std::optional<Document> doc = Load(path);
  if (!doc) return std::nullopt;
  return Lookup(*doc, section, key);
}

}  // namespace

struct TIniFile::Snapshot {
  Document doc;  // empty for a missing file
};

void TIniFile::ReadSnapshot() {
  auto snap = std::make_unique<Snapshot>();
  if (std::optional<Document> doc = Load(path_)) snap->doc = std::move(*doc);
  snapshot_ = std::move(snap);
}

TIniFile::TIniFile(const std::string& fileName) : path_(fileName) {
  if (fileName.find('/') == npos) {
    std::string folder = DataFolder();
    if (!folder.empty()) {
      folder_ = folder;
      path_ = folder + "/" + fileName;
    }
  }
}

TIniFile::~TIniFile() = default;

std::string TIniFile::ReadString(const std::string& section, const std::string& key,
                                 const std::string& def) const {
  return (snapshot_ ? Lookup(snapshot_->doc, section, key) : Lookup(path_, section, key)).value_or(def);
}

int TIniFile::ReadInteger(const std::string& section, const std::string& key, int def) const {
  int value = 0;
  return TryStrToInt(ReadString(section, key, ""), value) ? value : def;
}

bool TIniFile::ReadBool(const std::string& section, const std::string& key, bool def) const {
  return ReadInteger(section, key, def ? 1 : 0) != 0;
}

void TIniFile::WriteString(const std::string& section, const std::string& key,
                           const std::string& value) {
  TIniChanges one;
  one.WriteString(section, key, value);
  UpdateFile(one);
}

void TIniFile::WriteInteger(const std::string& section, const std::string& key, int value) {
  WriteString(section, key, IntToStr(value));
}

void TIniFile::WriteBool(const std::string& section, const std::string& key, bool value) {
  WriteString(section, key, value ? "1" : "0");
}

void TIniFile::DeleteKey(const std::string& section, const std::string& key) {
  // Cheap check first: most deletes find nothing to do and need no lock.
  snapshot_.reset();
  if (!Lookup(path_, section, key)) return;
  TIniChanges one;
  one.DeleteKey(section, key);
  UpdateFile(one);
}

void TIniFile::UpdateFile(const TIniChanges& changes) {
  snapshot_.reset();
  if (changes.Empty()) return;
  using Kind = TIniChanges::Kind;
  bool writes = false, expects = false;
  for (const TIniChanges::Change& c : changes.Changes()) {
    writes = writes || c.kind == Kind::Write;
    expects = expects || c.kind == Kind::Expect;
  }
  IniUpdate outcome = IniUpdate::Refused;
  if (IniTransport* t = RouteOf(path_)) {
    outcome = t->Update(changes);
  } else {
    if (writes && !folder_.empty()) MakeFolders(folder_);
    bool held = true;
    try {
      const bool written = Update(
          path_,
          [&](Document& doc) {
            held = ExpectationsHold(doc, changes);
            return held && ApplyChanges(doc, changes);
          },
          !writes && !expects);
      outcome = !held ? IniUpdate::Changed : written ? IniUpdate::Done : IniUpdate::Refused;
    } catch (const std::bad_alloc&) {
      outcome = IniUpdate::Refused;  // out of memory: refused like any failed write
    }
  }
  if (outcome == IniUpdate::Changed) throw EIniFileChanged(path_ + " changed meanwhile");
  if (outcome == IniUpdate::Refused && writes)
    throw EIniFileException("In " + path_ + " kann nicht geschrieben werden");
}

void TIniChanges::WriteString(const std::string& section, const std::string& key,
                              const std::string& value) {
  changes_.push_back({Kind::Write, section, key, value, {}});
}

void TIniChanges::WriteInteger(const std::string& section, const std::string& key, int value) {
  WriteString(section, key, IntToStr(value));
}

void TIniChanges::WriteBool(const std::string& section, const std::string& key, bool value) {
  WriteString(section, key, value ? "1" : "0");
}

void TIniChanges::DeleteKey(const std::string& section, const std::string& key) {
  changes_.push_back({Kind::Delete, section, key, {}, {}});
}

void TIniChanges::Expect(const std::string& section, const std::string& key, const std::string& value,
                         const std::string& def) {
  changes_.push_back({Kind::Expect, section, key, value, def});
}

namespace {

void PutU32(std::string& out, std::uint32_t v) {
  for (int i = 0; i < 4; ++i) out.push_back(static_cast<char>(v >> (8 * i) & 0xFF));
}

// The first four bytes of `in` (there must be four) as a little-endian number.
std::uint32_t GetU32(std::string_view in) {
  std::uint32_t v = 0;
  for (int i = 0; i < 4; ++i) v |= static_cast<std::uint32_t>(static_cast<unsigned char>(in[i])) << (8 * i);
  return v;
}

bool TakeU32(std::string_view& in, std::uint32_t& v) {
  if (in.size() < 4) return false;
  v = GetU32(in);
  in.remove_prefix(4);
  return true;
}

bool TakeText(std::string_view& in, std::string& text) {
  std::uint32_t n = 0;
  if (!TakeU32(in, n) || n > in.size()) return false;
  text.assign(in.substr(0, n));
  in.remove_prefix(n);
  return true;
}

}  // namespace

std::string TIniChanges::Encode() const {
  std::string out;
  PutU32(out, static_cast<std::uint32_t>(changes_.size()));
  for (const Change& c : changes_) {
    out.push_back(static_cast<char>(c.kind));
    for (const std::string* t : {&c.section, &c.key, &c.value, &c.def}) {
      PutU32(out, static_cast<std::uint32_t>(t->size()));
      out += *t;
    }
  }
  return out;
}

std::optional<TIniChanges> TIniChanges::Decode(std::string_view in) {
  std::uint32_t count = 0;
  // Every change takes at least 17 bytes: a count beyond that is a lie.
  if (!TakeU32(in, count) || count > in.size() / 17) return std::nullopt;
  TIniChanges out;
  for (std::uint32_t i = 0; i < count; ++i) {
    if (in.empty()) return std::nullopt;
    Change c;
    c.kind = static_cast<Kind>(in.front());
    in.remove_prefix(1);
    if (c.kind != Kind::Write && c.kind != Kind::Delete && c.kind != Kind::Expect) return std::nullopt;
    if (!TakeText(in, c.section) || !TakeText(in, c.key) || !TakeText(in, c.value) || !TakeText(in, c.def))
      return std::nullopt;
    out.changes_.push_back(std::move(c));
  }
  if (!in.empty()) return std::nullopt;
  return out;
}

void RouteIniFile(const std::string& path, std::shared_ptr<IniTransport> transport) {
  std::vector<Route>& routes = Routes();
  std::erase_if(routes, [&](const Route& r) { return r.path == path; });
  if (transport) routes.push_back({path, std::move(transport)});
}

// ---------------------------------------------------------------- the shared file, in place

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
    if (!Write(journal_.get(), record) || ::fsync(journal_.get()) != 0) return false;
    return Install(data);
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
        GetU32(r.substr(4)) == r.size() - kJournalHeader &&
        GetU32(r.substr(8)) == Checksum(r.substr(kJournalHeader)))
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

std::optional<std::string> ReadSharedIni(const SharedIniPlace& place) {
  try {
    SharedSession s(place);
    if (!s.Open()) return std::nullopt;
    return s.Content();
  } catch (const std::bad_alloc&) {
    return std::nullopt;
  }
}

IniUpdate UpdateSharedIni(const SharedIniPlace& place, const TIniChanges& changes) {
  try {
    SharedSession s(place);
    if (!s.Open()) return IniUpdate::Refused;
    std::optional<std::string> content = s.Content();
    if (!content) return IniUpdate::Refused;
    Document doc = Parse(*content);
    if (!ExpectationsHold(doc, changes)) return IniUpdate::Changed;
    if (!ApplyChanges(doc, changes)) return IniUpdate::Done;
    const std::string data = Serialize(doc);
    // A change that would leave the file damaged for every player is not made.
    if (data.size() > kMaxFileBytes || HasLongLine(data)) {
      Say(place, place.name, "would grow beyond what a settings file may hold; not rewritten");
      return IniUpdate::Refused;
    }
    return s.Save(data) ? IniUpdate::Done : IniUpdate::Refused;
  } catch (const std::bad_alloc&) {
    return IniUpdate::Refused;  // out of memory: refused like any failed write
  }
}

void SetIniTextStore(IniTextStore* store) { g_text_store = store; }
IniTextStore* CurrentIniTextStore() { return g_text_store; }
