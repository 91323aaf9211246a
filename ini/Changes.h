// A list of changes of one INI file, applied together, and its encoding
// for the way to another process.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// Several changes of one file, collected to be applied together by
// TIniFile::UpdateFile.
class TIniChanges {
 public:
  void WriteString(const std::string& section, const std::string& key, const std::string& value);
  void WriteInteger(const std::string& section, const std::string& key, int value);
  void WriteBool(const std::string& section, const std::string& key, bool value);
  void DeleteKey(const std::string& section, const std::string& key);
  // The update goes ahead only when the key still reads as `value`, a
  // missing key reading as `def` (as ReadString does). Every expectation
  // is checked under the lock before any change of the same update.
  void Expect(const std::string& section, const std::string& key, const std::string& value, const std::string& def);
  bool Empty() const { return changes_.empty(); }

  // The kind of a change is one byte when the changes travel to another
  // process (Encode); a new kind needs a letter here and its handling in
  // the edit of the file.
  enum class Kind : char { Write = 'W', Delete = 'D', Expect = 'E' };
  struct Change {
    Kind kind = Kind::Write;
    std::string section, key, value;
    std::string def;  // Expect: what a missing key reads as
  };
  const std::vector<Change>& Changes() const { return changes_; }

  // The changes as bytes: a count, then per change its kind byte and
  // section, key, value and default, each a 32-bit length and the bytes. Decode
  // takes exactly that back and nothing else (an unknown kind, a cut-off
  // or trailing byte give nothing).
  std::string Encode() const;
  static std::optional<TIniChanges> Decode(std::string_view bytes);

 private:
  std::vector<Change> changes_;
};

// How an update of a file ended: done (or nothing to change), refused, or
// not made because an expectation no longer held.
enum class IniUpdate { Done, Refused, Changed };

namespace ini {

struct Document;

// Whether every expectation among the changes holds in the document: an
// expected value is compared as read, not in the form a write gives it.
bool ExpectationsHold(const Document& doc, const TIniChanges& changes);
// Applies the writes and deletes in their order, in the safe forms of their
// names and values; false when the document stayed as it was.
bool ApplyChanges(Document& doc, const TIniChanges& changes);

// A 32-bit number as four bytes, least significant first, and back from
// the first four bytes of `in` (there must be four).
void PutU32(std::string& out, std::uint32_t v);
std::uint32_t GetU32(std::string_view in);

}  // namespace ini
