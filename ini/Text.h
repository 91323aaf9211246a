// The text format of INI files, as the rest of the INI layer reads and
// edits it (the rules a user sees are told in ini/IniFile.h).
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace ini {

inline constexpr std::size_t npos = std::string::npos;

// The bounds of a file that is read at all: 1 MiB holds ten thousand
// players' sections, and no line the game writes comes near 4 KiB. A larger
// file, or one with a longer line, is damaged: it reads as a missing file
// and is never written (a save is refused), so nothing of it is lost.
inline constexpr std::size_t kMaxFileBytes = std::size_t{1} << 20;
inline constexpr std::size_t kMaxLineBytes = 4096;

// One line of the file; its ending ("\n", "\r\n", or "" for a last line
// without one) is kept apart so that untouched lines are written back as
// they were.
struct Line {
  std::string text;
  std::string end;
};

// The lines of a file, and where its sections start: the edits below keep
// `headers` up to date, so that a section is found by its headers alone
// and an update costs one pass over the file.
struct Document {
  std::string bom;
  std::vector<Line> lines;
  std::vector<std::size_t> headers;  // the section header lines, in order
};

// The lines of a text (a UTF-16 one decoded), and the text of the lines.
Document Parse(std::string_view content);
std::string Serialize(const Document& doc);

enum class Kind { Other, Section, Key };

// What a line is: a section header with its name, a key line with its
// name and value (blanks around them not part of them), or anything else.
struct Parsed {
  Kind kind = Kind::Other;
  std::string_view name;
  std::string_view value;
};
Parsed Classify(std::string_view text);

// A name or value of the file as UTF-8 text.
std::string AsText(std::string_view s);
// A name of the file (in whatever encoding it came) against a name asked for.
bool NameMatches(std::string_view inFile, std::string_view name);

// The safe forms of what is written: a value, a key name, a section name.
std::string SafeValue(std::string_view s);
std::string SafeKey(std::string_view s);
std::string SafeSection(std::string_view s);

// What a value written in its safe form reads back as.
std::string ReadBack(std::string_view value);

// The header line of the first section of that name; npos when none.
std::size_t FindSection(const Document& doc, std::string_view name);
// The key lines of the section whose header is at line `header`, in order.
std::vector<std::size_t> KeyLines(const Document& doc, std::size_t header);
std::size_t FindKey(const Document& doc, std::size_t header, std::string_view key);
// The line after the section whose header is at line `header`: the next
// header, or the end of the document.
std::size_t SectionEnd(const Document& doc, std::size_t header);

// Edits by names already in their safe form. SetValue is false when the
// key already had the value, RemoveKey when there was no such key.
bool SetValue(Document& doc, const std::string& section, const std::string& key, const std::string& value);
bool RemoveKey(Document& doc, const std::string& section, const std::string& key);

// The value of a key, looked up by the safe forms of the names; nothing
// when the section or the key is missing.
std::optional<std::string> Lookup(const Document& doc, const std::string& section, const std::string& key);

// Says once per file and reason why it is not read.
void TellDamaged(const std::string& path, const char* why);
bool HasLongLine(std::string_view s);
// Whether a text read whole is small enough to be parsed; a damaged one
// is told.
bool WithinBounds(std::string_view text, const std::string& path);

}  // namespace ini
