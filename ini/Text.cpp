// The text format of INI files: lines, sections and keys, the safe form of
// what is written, the encodings a file may come in, and its bounds.
#include "ini/Text.h"

#include <algorithm>
#include <cstdio>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "base/SysUtils.h"

namespace ini {

namespace {

constexpr std::string_view kBom = "\xEF\xBB\xBF";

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
  static const char16_t kHigh[32] = {0x20AC, 0xFFFD, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
                                     0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0xFFFD, 0x017D, 0xFFFD,
                                     0xFFFD, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
                                     0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0xFFFD, 0x017E, 0x0178};
  std::u32string out;
  out.reserve(s.size());
  for (char ch : s) {
    const unsigned char c = static_cast<unsigned char>(ch);
    out.push_back(c >= 0x80 && c < 0xA0 ? kHigh[c - 0x80] : c);
  }
  return U32ToUtf8(out);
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

// The line ending of new lines: the one the file uses, LF for a new file.
std::string FileLineEnd(const Document& doc) {
  for (const Line& line : doc.lines)
    if (!line.end.empty()) return line.end;
  return "\n";
}

}  // namespace

// A name or value of the file as UTF-8 text.
std::string AsText(std::string_view s) { return IsUtf8(s) ? std::string(s) : Cp1252ToUtf8(s); }

// A name of the file (in whatever encoding it came) against a name asked for.
bool NameMatches(std::string_view inFile, std::string_view name) {
  if (SameName(inFile, name)) return true;
  return !IsUtf8(inFile) && SameName(Cp1252ToUtf8(inFile), name);
}

// The safe form of a text written into the file: no line break or NUL can
// start a line of its own.
std::string SafeValue(std::string_view s) {
  std::string out(s);
  for (char& c : out)
    if (c == '\r' || c == '\n' || c == '\0') c = ' ';
  return out;
}

std::string ReadBack(std::string_view value) { return AsText(Trim(SafeValue(value))); }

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
    if (Classify(line.text).kind == Kind::Section) doc.headers.push_back(doc.lines.size());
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
  for (std::size_t h : doc.headers)
    if (NameMatches(Classify(doc.lines[h].text).name, name)) return h;
  return npos;
}

// The key lines of the section whose header is at line `header`, in order.
std::vector<std::size_t> KeyLines(const Document& doc, std::size_t header) {
  std::vector<std::size_t> keys;
  const std::size_t end = SectionEnd(doc, header);
  for (std::size_t i = header + 1; i < end; ++i)
    if (Classify(doc.lines[i].text).kind == Kind::Key) keys.push_back(i);
  return keys;
}

std::size_t FindKey(const Document& doc, std::size_t header, std::string_view key) {
  for (std::size_t i : KeyLines(doc, header))
    if (NameMatches(Classify(doc.lines[i].text).name, key)) return i;
  return npos;
}

std::size_t SectionEnd(const Document& doc, std::size_t header) {
  const auto next = std::upper_bound(doc.headers.begin(), doc.headers.end(), header);
  return next == doc.headers.end() ? doc.lines.size() : *next;
}

namespace {

// The headers after line `at` move by `by` lines.
void ShiftHeaders(Document& doc, std::size_t at, std::ptrdiff_t by) {
  for (auto h = std::upper_bound(doc.headers.begin(), doc.headers.end(), at); h != doc.headers.end(); ++h)
    *h = static_cast<std::size_t>(static_cast<std::ptrdiff_t>(*h) + by);
}

}  // namespace

// Sets the key's value; false when the key already had it, byte for byte,
// so that its line stays as found.
bool SetValue(Document& doc, const std::string& section, const std::string& key, const std::string& value) {
  const std::string text = key + "=" + value;
  const std::string nl = FileLineEnd(doc);
  std::size_t header = FindSection(doc, section);
  if (header == npos) {
    if (!doc.lines.empty() && doc.lines.back().end.empty()) doc.lines.back().end = nl;
    doc.headers.push_back(doc.lines.size());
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
  ShiftHeaders(doc, after, 1);
  return true;
}

// Removes every line of the key in the section, in one pass over the
// section's lines; false when there was none.
bool RemoveKey(Document& doc, const std::string& section, const std::string& key) {
  std::size_t header = FindSection(doc, section);
  if (header == npos) return false;
  const std::size_t end = SectionEnd(doc, header);
  const auto first = doc.lines.begin() + static_cast<std::ptrdiff_t>(header) + 1;
  const auto last = doc.lines.begin() + static_cast<std::ptrdiff_t>(end);
  const auto kept = std::remove_if(first, last, [&](const Line& line) {
    const Parsed p = Classify(line.text);
    return p.kind == Kind::Key && NameMatches(p.name, key);
  });
  if (kept == last) return false;
  ShiftHeaders(doc, header, -(last - kept));
  doc.lines.erase(kept, last);
  return true;
}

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

// The value of a key; nothing when the section or the key is missing.
std::optional<std::string> Lookup(const Document& doc, const std::string& section, const std::string& key) {
  std::size_t header = FindSection(doc, SafeSection(section));
  if (header == npos) return std::nullopt;
  std::size_t at = FindKey(doc, header, SafeKey(key));
  if (at == npos) return std::nullopt;
  return AsText(Classify(doc.lines[at].text).value);
}

}  // namespace ini
