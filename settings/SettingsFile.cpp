// The score and settings file QuorlX.mrk: the best list in section
// "Beste", shared by every player of the machine, and one section of
// options per login name.
//
// Every operation opens the file for itself, reads or writes key by key
// and closes it again, so no handle is held between operations and what
// other running copies wrote in the meantime is seen.

#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "app/Unit1.h"
#include "bestlist/Placing.h"
#include "ini/IniFile.h"
#include "keeper/KeeperClient.h"
#include "base/SysUtils.h"
#include "toolkit/System.h"
#include "settings/FileKeys.h"
#include "settings/SharedFolder.h"

namespace Unit1 {

std::string inidatei;
std::string benutzer;
std::string listuser;

namespace {

// The shared folder; empty for none. `kept`: its file is reached through
// the keeper, so the folder counts whether or not the game may see it.
std::string sharedFolder;
bool kept = false;

bool IsFolder(const std::string& path) {
  struct stat st {};
  return !path.empty() && stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// The ten rows as this copy last read them from the file or saved them;
// nothing before the first read. A save of a new entry expects the file to
// hold them still.
std::optional<ListRows> seen;

// Whether the options in force came from the file, or are the defaults of
// a read that was refused: those are never written over what could not be
// read, so the options panel's ok then gives the refusal.
bool optionsRead = true;

// How often a save places its entry again when other copies keep saving
// in between, before it gives up with the refusal.
constexpr int kSaveAttempts = 100;

ListRows ReadRows(TIniFile& ini) {
  ListRows rows;
  for (int i = 0; i < 10; ++i) rows[i] = ini.ReadString(kBeste, RowKey(i), kFreeRank);
  return rows;
}

}  // namespace

void SetSharedFolderForTests(const std::string& folder) {
  sharedFolder = folder;
  kept = false;
}

void ReachSharedFile(const std::string& socket, std::vector<uid_t> trusted) {
  struct stat st {};
  if (stat(socket.c_str(), &st) != 0 && (errno == ENOENT || errno == ENOTDIR)) {
    sharedFolder.clear();
    kept = false;
    std::fprintf(stderr,
                 "quorlx: no keeper of the shared best list runs on this machine (%s is absent); "
                 "the best list and the options are kept in %s\n",
                 socket.c_str(), TIniFile(kFileName).FileName().c_str());
    return;
  }
  sharedFolder = kSharedFolder;
  kept = true;
  ConnectKeeper(socket, sharedFolder + kFileName, std::move(trusted));
}

// Only the shared documents folder is known here. When there is one it is
// the folder for everybody, whatever this user may do in it: a write that
// is refused there is reported, never diverted to a private file. Only
// without it does the file go by its bare name into the user's own data
// folder.
std::string ordner(int csidl) {
  std::string result;
  if (csidl != CSIDL_COMMON_DOCUMENTS) return result;
  const std::string& path = sharedFolder;
  if (path.empty() || (!kept && !IsFolder(path))) return result;
  result = path;
  if (result.back() != '/') result += '/';
  return result;
}

std::string benutzername() { return PlayerName(LoginName()); }

void TFormQuorl::lesen() {
  {
    auto ini = std::make_unique<TIniFile>(inidatei);
    optionsRead = ini->ReadSnapshot();  // the five options of one save
    // Booleans are written 1 and 0 and read from any integer form; no number gives the default.
    laut = ini->ReadBool(benutzer, kLaut, true);
    // Not clamped: a stored 7 stays 7 until the options panel changes it.
    hund = static_cast<std::uint8_t>(ini->ReadInteger(benutzer, kHund, 0));
    viel = ini->ReadBool(benutzer, kViel, false);
    ohne = ini->ReadBool(benutzer, kOhne, false);
    schnell = static_cast<std::uint8_t>(ini->ReadInteger(benutzer, kSchnell, 0));
  }
  opt();
}

// The five keys go into the file in one replacement, in this order: a
// refused write raises out of here and leaves the file as it was.
void TFormQuorl::schreiben() {
  auto ini = std::make_unique<TIniFile>(inidatei);
  if (!optionsRead) throw ini->Refusal();
  TIniChanges c;
  c.WriteBool(benutzer, kLaut, laut);
  c.WriteInteger(benutzer, kHund, hund);
  c.WriteBool(benutzer, kViel, viel);
  c.WriteBool(benutzer, kOhne, ohne);
  c.WriteInteger(benutzer, kSchnell, schnell);
  ini->UpdateFile(c);
}

void TFormQuorl::bestlesen() {
  auto ini = std::make_unique<TIniFile>(inidatei);
  // The ten rows and "User" of one save, even while another copy saves.
  const bool got = ini->ReadSnapshot();
  TLabel* const rows[10] = {b1, b2, b3, b4, b5, b6, b7, b8, b9, b10};
  const ListRows read = ReadRows(*ini);
  for (int i = 0; i < 10; ++i) rows[i]->SetCaption(read[i]);
  // Rows that could not be read are nothing a save may expect.
  if (got) seen = read;
  else seen.reset();
  listuser = ini->ReadString(kBeste, kUser, "");
}

// b: the list has just been cleared, which also forgets who holds rank 1.
// The ten rows and "User" go into the file in one replacement, so another
// running copy never reads a list that is half written.
//
// A new entry is saved into the list as the file holds it at the moment of
// saving: the rows shown go in only while the file still holds the rows
// they were made from. When another copy saved in between, the entry is
// placed again into the file's list by the list's own rule, so both
// entries are kept, and the rows shown become what is saved; "User" is
// written when the entry lands on rank 1 then. Clearing writes the free
// rows whatever the file holds; a clear by the player whose new score
// took rank 1 writes that entry to rank 1 first, in the same update.
void TFormQuorl::bestschreiben(bool b, const std::string& erster) {
  auto ini = std::make_unique<TIniFile>(inidatei);
  TLabel* const rows[10] = {b1, b2, b3, b4, b5, b6, b7, b8, b9, b10};
  const bool entry = !b && Edit1->Visible() && std::find(std::begin(rows), std::end(rows), zeile) != std::end(rows);
  const std::string text = entry ? zeile->Caption() : "";
  bool current = b || seen.has_value();
  for (int attempt = 1;; ++attempt) {
    if (!current) {
      if (!ini->ReadSnapshot()) throw ini->Refusal();
      ListRows now = ReadRows(*ini);
      seen = now;
      const int rank = entry ? PlaceEntry(now, punkte, text) : 0;
      bester = rank == 1;
      for (int i = 0; i < 10; ++i) rows[i]->SetCaption(now[i]);
      if (rank > 0) zeile = rows[rank - 1];
    }
    TIniChanges c;
    if (!b)
      for (int i = 0; i < 10; ++i) c.Expect(kBeste, RowKey(i), (*seen)[i], kFreeRank);
    if (b && !erster.empty()) c.WriteString(kBeste, RowKey(0), erster);
    for (int i = 0; i < 10; ++i) c.WriteString(kBeste, RowKey(i), rows[i]->Caption());
    if (b) c.DeleteKey(kBeste, kUser);
    else if (bester) c.WriteString(kBeste, kUser, benutzer);
    try {
      ini->UpdateFile(c);
      break;
    } catch (const EIniFileChanged&) {
      if (attempt == kSaveAttempts) throw ini->Refusal();
      current = false;
    }
  }
  ListRows saved;
  for (int i = 0; i < 10; ++i) saved[i] = rows[i]->Caption();
  seen = saved;
}

}  // namespace Unit1
