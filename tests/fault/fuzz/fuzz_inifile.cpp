// libFuzzer target: the INI parser and writer on any file and any names.
//
// Input: four bytes (operation, lengths of section, key and value), then
// the section, key and value, then the file's content. Properties checked:
// nothing crashes, leaks or is undefined; a written value reads back in its
// safe form; the other lines stay byte for byte; CR, LF and NUL in a name or
// value never make a line or key of their own.

#include <stdlib.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

#include "ini/IniFile.h"
#include "tests/fault/fuzz/FuzzFiles.h"

namespace {

using quorlx_fuzz::Get;
using quorlx_fuzz::Put;

std::string Folder() {
  static std::string dir = [] {
    std::string t = access("/dev/shm", W_OK) == 0 ? "/dev/shm/quorlx-fuzz-XXXXXX" : "/tmp/quorlx-fuzz-XXXXXX";
    if (!mkdtemp(t.data())) abort();
    return t;
  }();
  return dir;
}

// Well-formed UTF-8, the only text whose value reads back as written
// (other bytes read as Windows-1252).
bool Utf8(std::string_view s) {
  std::size_t i = 0;
  while (i < s.size()) {
    const unsigned char c = static_cast<unsigned char>(s[i]);
    std::size_t n;
    unsigned char lo = 0x80, hi = 0xBF;
    if (c < 0x80) n = 0;
    else if (c >= 0xC2 && c <= 0xDF) n = 1;
    else if (c >= 0xE0 && c <= 0xEF) n = 2, lo = c == 0xE0 ? 0xA0 : 0x80, hi = c == 0xED ? 0x9F : 0xBF;
    else if (c >= 0xF0 && c <= 0xF4) n = 3, lo = c == 0xF0 ? 0x90 : 0x80, hi = c == 0xF4 ? 0x8F : 0xBF;
    else return false;
    if (i + n >= s.size() && n > 0) return false;
    for (std::size_t k = 1; k <= n; ++k) {
      const unsigned char d = static_cast<unsigned char>(s[i + k]);
      if (k == 1 ? (d < lo || d > hi) : (d & 0xC0) != 0x80) return false;
    }
    i += n + 1;
  }
  return true;
}

// What a written value reads back as: line breaks and NUL as blanks, no
// blanks around it.
std::string Safe(std::string v) {
  for (char& c : v)
    if (c == '\r' || c == '\n' || c == '\0') c = ' ';
  const auto b = v.find_first_not_of(" \t");
  if (b == std::string::npos) return "";
  return v.substr(b, v.find_last_not_of(" \t") - b + 1);
}

std::vector<std::string> Lines(const std::string& t) {
  std::vector<std::string> out;
  std::size_t at = 0;
  for (;;) {
    std::size_t nl = t.find('\n', at);
    out.push_back(t.substr(at, nl == std::string::npos ? std::string::npos : nl - at));
    if (nl == std::string::npos) return out;
    at = nl + 1;
  }
}

long Count(const std::string& t, char c) { return std::count(t.begin(), t.end(), c); }

// A UTF-16 file is written back whole as UTF-8; every other file keeps its lines.
bool Utf16(const std::string& t) { return quorlx_fuzz::RealUtf16(t); }

// Only lines of the key's own write differ: at most one line replaced, at
// most three added (end of the last line, a section header, the key).
void CheckOneLineChanged(const std::string& before, const std::string& after) {
  const std::vector<std::string> a = Lines(before), b = Lines(after);
  std::size_t front = 0;
  while (front < a.size() && front < b.size() && a[front] == b[front]) ++front;
  std::size_t back = 0;
  while (back < a.size() - front && back < b.size() - front && a[a.size() - 1 - back] == b[b.size() - 1 - back]) ++back;
  if (a.size() - front - back > 1 || b.size() - front - back > 4) abort();
  if (Count(after, '\n') > Count(before, '\n') + 3 || Count(after, '\0') > Count(before, '\0')) abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 4) return 0;
  const std::string_view in(reinterpret_cast<const char*>(data), size);
  const unsigned op = data[0] % 4;
  std::size_t at = 4;
  auto take = [&](std::size_t n) {
    n = std::min(n, in.size() - at);
    std::string s(in.substr(at, n));
    at += n;
    return s;
  };
  const std::string section = take(data[1] % 32), key = take(data[2] % 32), value = take(data[3] % 64);
  const std::string content(in.substr(at));
  // A file with a line over 4096 bytes is damaged and never written (the
  // unit tests cover it); every file here is one that a write changes.
  if (content.size() > 4096) return 0;
  const std::string path = Folder() + "/QuorlX.mrk";
  Put(path, content);

  TIniFile ini(path);
  (void)ini.ReadString(section, key, "");
  (void)ini.ReadInteger(section, key, 7);
  (void)ini.ReadBool("Beste", key, true);
  ini.ReadSnapshot();
  for (int i = 1; i <= 10; ++i) (void)ini.ReadString("Beste", "b" + std::to_string(i), "");

  const std::string before = Get(path);
  const std::string none = "\x01none";
  try {
    switch (op) {
      case 0:
      case 1: {
        // op 1: the value wrapped in line breaks and a key line of its own.
        const std::string v =
            op == 0 ? value : "\r\n" + value + "\n[" + section + "]\n" + key + std::string("=x\0y", 4);
        ini.WriteString(section, key, v);
        if (Utf8(v) && ini.ReadString(section, key, none) != Safe(v)) abort();
        if (!Utf16(before)) CheckOneLineChanged(before, Get(path));
        // A second write of the key replaces its line.
        const long lines = Count(Get(path), '\n');
        ini.WriteString(section, key, "2");
        if (ini.ReadInteger(section, key, 0) != 2 || Count(Get(path), '\n') != lines) abort();
        break;
      }
      case 2: {
        ini.DeleteKey(section, key);
        if (ini.ReadString(section, key, none) != none) abort();
        // Deleting removes lines and changes none.
        if (!Utf16(before)) {
          std::vector<std::string> a = Lines(before), b = Lines(Get(path));
          // The end of the text after its last line break is no line.
          if (a.back().empty()) a.pop_back();
          if (b.back().empty()) b.pop_back();
          std::size_t i = 0;
          for (const std::string& l : a)
            if (i < b.size() && b[i] == l) ++i;
          if (i != b.size()) abort();
        }
        break;
      }
      case 3: {
        // Several changes at once read back as one by one.
        TIniChanges c;
        c.WriteString(section, key, value);
        c.WriteInteger(section, key + "n", static_cast<int>(size));
        c.DeleteKey("Beste", "User");
        c.WriteString("Beste", "b1", value);
        ini.UpdateFile(c);
        if (Utf8(value) && ini.ReadString("Beste", "b1", none) != Safe(value)) abort();
        if (ini.ReadInteger(section, key + "n", -1) != static_cast<int>(size)) abort();
        break;
      }
    }
  } catch (const EIniFileException&) {
    abort();  // the folder is ours: no write may be refused
  }
  return 0;
}
