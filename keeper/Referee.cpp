#include "keeper/Referee.h"

#include <algorithm>
#include <utility>

#include "ini/Text.h"

using namespace ini;

namespace {

bool IsIn(const std::vector<std::string>& names, const std::string& name) {
  return std::find(names.begin(), names.end(), name) != names.end();
}

// The bytes of the section whose header is at `header`, the header
// included; 0 when there is none.
std::size_t SectionBytes(const Document& doc, std::size_t header) {
  if (header == npos) return 0;
  std::size_t n = 0;
  const std::size_t end = SectionEnd(doc, header);
  for (std::size_t i = header; i < end; ++i) n += doc.lines[i].text.size() + doc.lines[i].end.size();
  return n;
}

// A number as the game writes it: decimal digits without a sign or a
// leading zero, from 0 to `max`.
bool IsOptionValue(const std::string& v, int max) {
  if (v.empty() || v.size() > 9 || (v.size() > 1 && v[0] == '0')) return false;
  long n = 0;
  for (char c : v) {
    if (c < '0' || c > '9') return false;
    n = n * 10 + (c - '0');
  }
  return n <= max;
}

}  // namespace

Referee::Referee(const SharedFileKeys& keys, std::string login) : keys_(keys), login_(std::move(login)) {}

bool Referee::Refuse(std::string why, bool forged) {
  why_ = Refusal{std::move(why), forged};
  return false;
}

bool HasControls(const std::string& text) {
  for (std::size_t i = 0; i < text.size(); ++i) {
    const unsigned char c = static_cast<unsigned char>(text[i]);
    if (c < 0x20 || c == 0x7F) return true;
    const auto next = [&](std::size_t k) { return i + k < text.size() ? static_cast<unsigned char>(text[i + k]) : 0; };
    if (c == 0xC2 && next(1) >= 0x80 && next(1) <= 0x9F) return true;  // U+0080 to U+009F
    if (c == 0xD8 && next(1) == 0x9C) return true;                     // U+061C
    if (c == 0xE2 && next(1) == 0x80 && ((next(2) >= 0x8E && next(2) <= 0x8F) || (next(2) >= 0xAA && next(2) <= 0xAE)))
      return true;  // U+200E, U+200F, U+202A to U+202E
    if (c == 0xE2 && next(1) == 0x81 && next(2) >= 0xA6 && next(2) <= 0xA9) return true;  // U+2066 to U+2069
  }
  return false;
}

TIniChanges Referee::Adjusted(const TIniChanges& changes) const {
  if (!login_.empty()) return changes;
  TIniChanges out;
  for (const TIniChanges::Change& c : changes.Changes()) {
    switch (c.kind) {
      case TIniChanges::Kind::Write:
        if (c.section == keys_.list && c.key == keys_.holder) out.DeleteKey(c.section, c.key);
        else out.WriteString(c.section, c.key, c.value);
        break;
      case TIniChanges::Kind::Delete: out.DeleteKey(c.section, c.key); break;
      case TIniChanges::Kind::Expect: out.Expect(c.section, c.key, c.value, c.def); break;
    }
  }
  return out;
}

// The list as the game reads it: the first key line of each name in the
// first section of the list's name, a missing row read as a free one; in
// one pass over the section.
Referee::List Referee::ListOf(const Document& doc) const {
  std::vector<std::optional<std::string>> found(keys_.rows.size() + 1);
  const std::size_t header = FindSection(doc, keys_.list);
  if (header != npos) {
    for (std::size_t line : KeyLines(doc, header)) {
      const Parsed p = Classify(doc.lines[line].text);
      for (std::size_t k = 0; k < found.size(); ++k)
        if (!found[k] && NameMatches(p.name, k < keys_.rows.size() ? keys_.rows[k] : keys_.holder)) {
          found[k] = AsText(p.value);
          break;
        }
    }
  }
  List list;
  for (std::size_t k = 0; k < keys_.rows.size(); ++k) list.rows.push_back(found[k].value_or(keys_.freeRow));
  list.holder = found.back();
  return list;
}

// Why the login cannot have a section of its own in this file: the
// file's way of matching names would take her writes elsewhere.
std::optional<std::string> Referee::LoginProblem(const Document& doc) const {
  if (login_.empty()) return "the player's user id has no entry in the user database, so no section";
  if (SafeSection(login_) != login_) return "the login cannot name a section of its own";
  if (NameMatches(login_, keys_.list)) return "the login reads as the best list's section";
  const std::size_t header = FindSection(doc, login_);
  if (header != npos && Classify(doc.lines[header].text).name != login_)
    return "the login matches another player's section";
  return std::nullopt;
}

bool Referee::Before(const Document& doc, const TIniChanges& changes) {
  using Kind = TIniChanges::Kind;
  why_.reset();
  changes_ = &changes;
  own_ = false;
  if (changes.Changes().size() > keys_.maxChanges)
    return Refuse("an update of more changes than a save of the game makes was refused");
  for (const TIniChanges::Change& c : changes.Changes()) {
    // An option of a login spelt as the list's section is hers, and refused below.
    const bool option = (c.section == login_ || login_.empty()) && IsIn(keys_.options, c.key);
    if (c.section == keys_.list && !option) {
      const bool row = IsIn(keys_.rows, c.key), holder = c.key == keys_.holder;
      const bool made = c.kind == Kind::Expect ? row : c.kind == Kind::Write ? row || holder : holder;
      if (!made) return Refuse("a change of the best list that no save of the game makes was refused");
    } else if (c.section == login_ || (login_.empty() && option)) {
      if (c.kind != Kind::Write || !IsIn(keys_.options, c.key) || !IsOptionValue(c.value, keys_.optionMax))
        return Refuse("a change of the player's own section that no save of the game makes was refused");
      own_ = true;
    } else {
      return Refuse("a change outside the player's own section and the best list was refused");
    }
  }
  if (own_) {
    if (std::optional<std::string> problem = LoginProblem(doc))
      return Refuse(*problem + "; the player's options are refused", false);
    ownBytes_ = SectionBytes(doc, FindSection(doc, login_));
  }
  before_ = ListOf(doc);
  return true;
}

bool Referee::After(const Document& doc) {
  if (own_) {
    const std::size_t bytes = SectionBytes(doc, FindSection(doc, login_));
    if (bytes > kMaxOwnSectionBytes && bytes > ownBytes_)
      return Refuse("a save that would grow the player's own section beyond " + std::to_string(kMaxOwnSectionBytes) +
                    " bytes was refused");
  }
  return ListAllows(ListOf(doc));
}

// Whether `score` cannot have been played since the player's last entry;
// refused then.
bool Referee::TooSoon(int score, const std::string* entry) {
  if (!sinceLast_ || !keys_.leastPlayMs) return false;
  const long long least = keys_.leastPlayMs(score);
  if (*sinceLast_ >= least) return false;
  if (entry) early_ = Early{*entry, score, least - *sinceLast_};
  Refuse("an entry of " + std::to_string(score) + " points " + std::to_string(*sinceLast_) +
             " ms after the player's last one, which cannot have been played in less than " + std::to_string(least) +
             " ms, was refused",
         false);
  return true;
}

std::optional<TIniChanges> Referee::Placing(const std::string& content, const std::string& entry, int score) const {
  const List list = ListOf(Parse(content));
  std::vector<std::string> rows = list.rows;
  const int rank = keys_.place(rows, score, entry);
  if (rank == 0) return std::nullopt;
  TIniChanges c;
  for (std::size_t i = 0; i < rows.size(); ++i) c.Expect(keys_.list, keys_.rows[i], list.rows[i], keys_.freeRow);
  for (std::size_t i = 0; i < rows.size(); ++i) c.WriteString(keys_.list, keys_.rows[i], rows[i]);
  if (rank == 1 && !login_.empty()) c.WriteString(keys_.list, keys_.holder, login_);
  if (rank == 1 && login_.empty()) c.DeleteKey(keys_.list, keys_.holder);
  return c;
}

bool Referee::ListAllows(const List& after) {
  placed_ = 0;
  early_.reset();
  if (after == before_) return true;
  const std::size_t n = keys_.rows.size();
  const bool cleared = !after.holder && std::all_of(after.rows.begin(), after.rows.end(),
                                                    [&](const std::string& r) { return r == keys_.freeRow; });
  if (cleared) {
    if (!login_.empty() && before_.holder == login_ && keys_.mayClear(before_.rows)) return true;
    // The player whose score has just taken rank 1 clears before she saved
    // it: the update writes her entry to rank 1 first.
    for (const TIniChanges::Change& c : changes_->Changes()) {
      if (c.kind != TIniChanges::Kind::Write || c.section != keys_.list || c.key != keys_.rows.front()) continue;
      const std::string entry = ReadBack(c.value);
      const int score = keys_.entryScore(entry);
      std::vector<std::string> placed = before_.rows;
      if (score > 0 && keys_.place(placed, score, entry) == 1 && keys_.mayClear(placed)) {
        if (TooSoon(score)) return false;
        placed_ = score;
        return true;
      }
    }
    return Refuse(
        "a clear of the best list by a player who neither holds it nor takes rank 1, or of a list that is not full, "
        "was refused",
        false);
  }
  std::size_t r = 0;
  while (r < n && after.rows[r] == before_.rows[r]) ++r;
  if (r == n) return Refuse("a change of the best list's holder without an entry on rank 1 was refused");
  const std::string& entry = after.rows[r];
  if (HasControls(entry)) return Refuse("an entry whose name holds control characters was refused");
  const int score = keys_.entryScore(entry);
  std::vector<std::string> placed = before_.rows;
  const int rank = score > 0 ? keys_.place(placed, score, entry) : 0;
  if (rank != static_cast<int>(r) + 1 || placed != after.rows)
    return Refuse("rows of the best list that no save of one new entry makes were refused");
  const bool holderMay = login_.empty() ? !after.holder : after.holder == login_;
  if (after.holder != before_.holder && !(rank == 1 && holderMay))
    return Refuse("the best list's holder set to another than the player whose entry takes rank 1 was refused");
  if (TooSoon(score, &entry)) return false;
  placed_ = score;
  return true;
}

std::string Referee::Readable(const std::string& content) const {
  const Document doc = Parse(content);
  std::vector<std::size_t> headers = {FindSection(doc, keys_.list)};
  if (!LoginProblem(doc)) headers.push_back(FindSection(doc, login_));
  std::erase(headers, npos);
  std::sort(headers.begin(), headers.end());
  Document mine;
  mine.bom = doc.bom;
  for (std::size_t h : headers)
    mine.lines.insert(mine.lines.end(), doc.lines.begin() + static_cast<std::ptrdiff_t>(h),
                      doc.lines.begin() + static_cast<std::ptrdiff_t>(SectionEnd(doc, h)));
  return Serialize(mine);
}
