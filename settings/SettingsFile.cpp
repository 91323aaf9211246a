// The score and settings file QuorlX.mrk: the best list in section
// "Beste", shared by every player of the machine, and one section of
// options per login name.
//
// Every operation opens the file for itself, reads or writes key by key
// and closes it again, so no handle is held between operations and what
// other running copies wrote in the meantime is seen.

#include <sys/stat.h>
#include <cstdint>
#include <memory>
#include <string>

#include "app/Unit1.h"
#include "platform/IniFiles.h"
#include "platform/SysUtils.h"
#include "platform/System.h"
#include "settings/SharedFolder.h"

namespace Unit1 {

std::string inidatei;
std::string benutzer;
std::string listuser;

namespace {

std::string& SharedFolder() {
  static std::string folder = kSharedFolder;
  return folder;
}

const char* const kBeste = "Beste";
const char* const kFreeRank = "000 ***************";

bool IsFolder(const std::string& path) {
  struct stat st {};
  return !path.empty() && stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

}  // namespace

void SetSharedFolderForTests(const std::string& folder) {
  SharedFolder() = folder.empty() ? std::string(kSharedFolder) : folder;
}

bool SharedFolderExists() { return IsFolder(kSharedFolder); }

SharedIniPlace SharedFilePlace() {
  std::string folder = kSharedFolder;
  folder.pop_back();
  return {folder, kFileName, 0};
}

// Only the shared documents folder is known here. When it exists it is
// the folder for everybody, whatever this user may do in it: a write that
// is refused there is reported, never diverted to a private file. Only
// without it does the file go by its bare name into the user's own data
// folder.
std::string ordner(int csidl) {
  std::string result;
  if (csidl != CSIDL_COMMON_DOCUMENTS) return result;
  const std::string path = SharedFolder();
  if (!IsFolder(path)) return result;
  result = path;
  if (result.back() != '/') result += '/';
  return result;
}

std::string benutzername() {
  std::string name = LoginName();
  return name.empty() ? "Spieler" : name;
}

void TFormQuorl::lesen() {
  {
    auto ini = std::make_unique<TIniFile>(inidatei);
    ini->ReadSnapshot();  // the five options of one save
    // Booleans are written 1 and 0 and read from any integer form; no number gives the default.
    laut = ini->ReadBool(benutzer, "laut", true);
    // Not clamped: a stored 7 stays 7 until the options panel changes it.
    hund = static_cast<std::uint8_t>(ini->ReadInteger(benutzer, "hund", 0));
    viel = ini->ReadBool(benutzer, "viel", false);
    ohne = ini->ReadBool(benutzer, "ohne", false);
    schnell = static_cast<std::uint8_t>(ini->ReadInteger(benutzer, "schnell", 0));
  }
  opt();
}

// The five keys go into the file in one replacement, in this order: a
// refused write raises out of here and leaves the file as it was.
void TFormQuorl::schreiben() {
  auto ini = std::make_unique<TIniFile>(inidatei);
  TIniChanges c;
  c.WriteBool(benutzer, "laut", laut);
  c.WriteInteger(benutzer, "hund", hund);
  c.WriteBool(benutzer, "viel", viel);
  c.WriteBool(benutzer, "ohne", ohne);
  c.WriteInteger(benutzer, "schnell", schnell);
  ini->UpdateFile(c);
}

void TFormQuorl::bestlesen() {
  auto ini = std::make_unique<TIniFile>(inidatei);
  // The ten rows and "User" of one save, even while another copy saves.
  ini->ReadSnapshot();
  TLabel* const rows[10] = {b1, b2, b3, b4, b5, b6, b7, b8, b9, b10};
  for (int i = 0; i < 10; ++i)
    rows[i]->SetCaption(ini->ReadString(kBeste, "b" + IntToStr(i + 1), kFreeRank));
  listuser = ini->ReadString(kBeste, "User", "");
}

// b: the list has just been cleared, which also forgets who holds rank 1.
// The ten rows and "User" go into the file in one replacement, so another
// running copy never reads a list that is half written.
void TFormQuorl::bestschreiben(bool b) {
  auto ini = std::make_unique<TIniFile>(inidatei);
  TLabel* const rows[10] = {b1, b2, b3, b4, b5, b6, b7, b8, b9, b10};
  TIniChanges c;
  for (int i = 0; i < 10; ++i) c.WriteString(kBeste, "b" + IntToStr(i + 1), rows[i]->Caption());
  if (b)
    c.DeleteKey(kBeste, "User");
  else if (bester)
    c.WriteString(kBeste, "User", benutzer);
  ini->UpdateFile(c);
}

}  // namespace Unit1
