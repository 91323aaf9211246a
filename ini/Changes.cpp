#include "ini/Changes.h"

#include "base/SysUtils.h"
#include "ini/Text.h"

namespace ini {

bool ExpectationsHold(const Document& doc, const TIniChanges& changes) {
  for (const TIniChanges::Change& c : changes.Changes())
    if (c.kind == TIniChanges::Kind::Expect && Lookup(doc, c.section, c.key).value_or(c.def) != c.value) return false;
  return true;
}

bool ApplyChanges(Document& doc, const TIniChanges& changes) {
  bool changed = false;
  for (const TIniChanges::Change& c : changes.Changes()) {
    const std::string section = SafeSection(c.section), key = SafeKey(c.key);
    if (c.kind == TIniChanges::Kind::Write) changed = SetValue(doc, section, key, SafeValue(c.value)) || changed;
    else if (c.kind == TIniChanges::Kind::Delete) changed = RemoveKey(doc, section, key) || changed;
  }
  return changed;
}

void PutU32(std::string& out, std::uint32_t v) {
  for (int i = 0; i < 4; ++i) out.push_back(static_cast<char>(v >> (8 * i) & 0xFF));
}

std::uint32_t GetU32(std::string_view in) {
  std::uint32_t v = 0;
  for (int i = 0; i < 4; ++i) v |= static_cast<std::uint32_t>(static_cast<unsigned char>(in[i])) << (8 * i);
  return v;
}

}  // namespace ini

void TIniChanges::WriteString(const std::string& section, const std::string& key, const std::string& value) {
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

bool TakeU32(std::string_view& in, std::uint32_t& v) {
  if (in.size() < 4) return false;
  v = ini::GetU32(in);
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
  ini::PutU32(out, static_cast<std::uint32_t>(changes_.size()));
  for (const Change& c : changes_) {
    out.push_back(static_cast<char>(c.kind));
    for (const std::string* t : {&c.section, &c.key, &c.value, &c.def}) {
      ini::PutU32(out, static_cast<std::uint32_t>(t->size()));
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
