// What the keeper lets a player change in the shared file: only what a
// save of the game makes, judged against the file as it is under the lock.
#pragma once

#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "ini/Changes.h"
#include "keeper/SharedFile.h"

namespace ini {
struct Document;
}

// The keys of the shared file and the rules of its best list, as the game
// describes them (settings/FileKeys.h): the game's own saves are written
// from the same description.
struct SharedFileKeys {
  std::string list;                  // the best list's section
  std::vector<std::string> rows;     // its rows, rank 1 first
  std::string holder;                // who last took rank 1
  std::string freeRow;               // the text of a free rank
  std::vector<std::string> options;  // the keys of a player's own section
  int optionMax = 0;                 // their values: decimal, 0 to this
  // The score of a row text that a save of a new entry makes, 0 when the
  // text is none.
  std::function<int(const std::string& text)> entryScore;
  // The list's placing rule: `entry`, scored `score`, placed into `rows`;
  // its rank, 0 when it is not placed (nothing moved).
  std::function<int(std::vector<std::string>& rows, int score, const std::string& entry)> place;
  // Whether a list may be cleared (it is full).
  std::function<bool(const std::vector<std::string>& rows)> mayClear;
  // The most changes one save of the game sends.
  std::size_t maxChanges = 0;
  // The least time, in milliseconds from the start of a game, in which a
  // score can be played; 0 for none (no rule of pace).
  std::function<long long(int score)> leastPlayMs;
};

// A player's section holds at most this through the keeper: the five
// options take under a hundred bytes.
inline constexpr std::size_t kMaxOwnSectionBytes = 512;

// Why an update was refused, as the keeper says it in one line.
struct Refusal {
  std::string why;
  // No save of the game asks it (the game's own saves can be refused for
  // the player's login, or for a list that changed meanwhile).
  bool forged = false;
};

// Whether an entry's text holds a control character (C0, DEL, C1) or a
// control of the writing direction, which a name typed in the game
// cannot hold and which would change how the next rows are shown.
bool HasControls(const std::string& text);

// Judges the updates of one player, `login` (empty: a user id without an
// entry in the user database, who has no section and never holds the
// list: her options are refused, her entries placed without a holder).
//
// In her own section (named exactly her login) she may write the option
// keys with values the game writes, and her section stays small. The
// login must be its own section's safe form, must not read as the list's
// section, and a section the file's way of matching names finds for it
// must have the login's very bytes as its name (not another case or
// encoding of it); otherwise her option saves are refused and her list
// entries still save. An entry holding controls (HasControls) is refused.
// In the list: one new entry placed into the list as the file holds it by
// the placing rule, the holder set to her login only when the entry takes
// rank 1; or the clear of a list that may be cleared, by its holder or by
// the player whose entry takes rank 1 in that same update (written to
// rank 1 before the free rows); the holder deleted only in a clear. She
// may expect the rows to hold any text. Anything else is refused.
class Referee : public SharedFileCheck {
 public:
  Referee(const SharedFileKeys& keys, std::string login);

  // The update as it is judged and made: for a player without a login,
  // her game's write of the holder (its own name for her) deletes it.
  TIniChanges Adjusted(const TIniChanges& changes) const;

  bool Before(const ini::Document& doc, const TIniChanges& changes) override;
  bool After(const ini::Document& doc) override;

  // How long ago the player's last entry was taken (nothing: none known):
  // a new entry, or a clear on the strength of a new rank 1, of a score
  // that cannot have been played since then (leastPlayMs) is refused.
  void SetSinceLastEntry(std::optional<long long> ms) { sinceLast_ = ms; }
  // The score of the entry the last update placed; 0 when it placed none.
  int Placed() const { return placed_; }
  // An entry refused only for coming too soon: its text and score, and
  // how much later it could be taken.
  struct Early {
    std::string entry;
    int score = 0;
    long long waitMs = 0;
  };
  const std::optional<Early>& TooEarly() const { return early_; }

  // The list's rows as the file `content` holds them, and a save of
  // `entry` (scored `score`) placed into them as the game's save would
  // send it: the rows expected and written, the holder set to the player
  // (or, for a player without a login, deleted) when it takes rank 1.
  // Nothing when the entry no longer places.
  std::optional<TIniChanges> Placing(const std::string& content, const std::string& entry, int score) const;

  // Why the last update was refused; nothing when it was not.
  const std::optional<Refusal>& Why() const { return why_; }

  // The part of the file that is hers to read: the list's section and her
  // own, in the file's order and bytes.
  std::string Readable(const std::string& content) const;

 private:
  struct List {
    std::vector<std::string> rows;
    std::optional<std::string> holder;
    bool operator==(const List&) const = default;
  };
  List ListOf(const ini::Document& doc) const;
  std::optional<std::string> LoginProblem(const ini::Document& doc) const;
  bool Refuse(std::string why, bool forged = true);
  bool ListAllows(const List& after);
  bool TooSoon(int score, const std::string* entry = nullptr);

  const SharedFileKeys& keys_;
  const std::string login_;
  const TIniChanges* changes_ = nullptr;
  List before_;
  bool own_ = false;  // the update changes her own section
  std::size_t ownBytes_ = 0;
  std::optional<Refusal> why_;
  std::optional<long long> sinceLast_;
  int placed_ = 0;
  std::optional<Early> early_;
};
