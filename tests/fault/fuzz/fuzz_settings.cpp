// libFuzzer target: the settings and the best list read from any file by
// the game on the headless form, a score placed, a name entered and saved.
//
// Input: one byte for the score (0 to 91), one for the player's name
// choice, then the file's content. Properties checked: nothing crashes,
// leaks or is undefined, no error reaches the player, a placed score is
// stored, the options read back as saved, and the lines of the file that
// no save rewrites stay.

#include <stdlib.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "app/Unit1.h"
#include "toolkit/Forms.h"
#include "ini/IniFile.h"
#include "toolkit/Resources.h"
#include "base/SysUtils.h"
#include "backends/headless/HeadlessBackend.h"
#include "settings/SharedFolder.h"
#include "tests/fault/fuzz/FuzzFiles.h"

using namespace Unit1;

namespace {

using quorlx_fuzz::Get;
using quorlx_fuzz::Put;

HeadlessBackend* backend = nullptr;
std::string folder;

void StartOnce() {
  if (backend) return;
  std::string t = access("/dev/shm", W_OK) == 0 ? "/dev/shm/quorlx-fuzz-XXXXXX" : "/tmp/quorlx-fuzz-XXXXXX";
  if (!mkdtemp(t.data())) abort();
  folder = t;
  setenv("XDG_DATA_HOME", (folder + "/data").c_str(), 1);
  SetSharedFolderForTests(folder);
  auto b = std::make_unique<HeadlessBackend>();
  backend = b.get();
  InitPlatform(std::move(b));
  RegisterEmbeddedResources();
  Application->CreateForm(FormQuorl);
  benutzer = "carla";
  laut = false;  // no sound records pile up
}

// Lines that a save never rewrites: all but the ranks, "User" and the
// five options (by their names in any case, with blanks around them).
std::vector<std::string> Kept(const std::string& text) {
  static const char* const rewritten[] = {"user", "laut", "hund", "viel", "ohne", "schnell"};
  std::vector<std::string> out;
  // A byte-order mark stays the file's mark, not a line's text.
  std::size_t at = text.rfind("\xEF\xBB\xBF", 0) == 0 ? 3 : 0;
  while (at <= text.size()) {
    std::size_t nl = text.find('\n', at);
    if (nl == std::string::npos) nl = text.size();
    std::string line = text.substr(at, nl - at);
    // A line ending is LF or CR LF; an unterminated last line gets one when
    // a key is added after it, and CRs it ended with then read as part of
    // that ending.
    while (!line.empty() && line.back() == '\r') line.pop_back();
    at = nl + 1;
    const std::size_t eq = line.find('=');
    std::string name;
    for (char c : line.substr(0, eq))
      if (c != ' ' && c != '\t') name += static_cast<char>(c >= 'A' && c <= 'Z' ? c + 32 : c);
    // Letters that upper-case to ASCII ones name the same key.
    for (std::size_t p; (p = name.find("\xC5\xBF")) != std::string::npos;) name.replace(p, 2, "s");
    for (std::size_t p; (p = name.find("\xC4\xB1")) != std::string::npos;) name.replace(p, 2, "i");
    bool skip = eq != std::string::npos && name.size() >= 2 && name[0] == 'b' &&
                name.find_first_not_of("0123456789", 1) == std::string::npos;
    for (const char* r : rewritten) skip = skip || (eq != std::string::npos && name == r);
    if (!skip) out.push_back(line);
  }
  return out;
}

bool Within(const std::vector<std::string>& part, const std::vector<std::string>& whole) {
  std::size_t i = 0;
  for (const std::string& l : whole)
    if (i < part.size() && l == part[i]) ++i;
  if (i != part.size()) std::fprintf(stderr, "line %zu lost: %s\n", i, part[i].c_str());
  return i == part.size();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 2) return 0;
  StartOnce();
  const std::string path = folder + "/QuorlX.mrk";
  const std::string content(reinterpret_cast<const char*>(data) + 2, size - 2);
  // A file with a line over 4096 bytes is damaged and never saved (the
  // unit tests cover it); every file here is one that a save changes.
  if (content.size() > 4096) return 0;
  Put(path, content);
  inidatei = path;
  backend->ClearSounds();

  FormQuorl->lesen();
  const bool laut0 = laut;
  const int hund0 = hund, schnell0 = schnell;
  laut = false;
  punkte = data[0] % 92;
  gross = false;
  FormQuorl->showliste(true);
  if (!FormQuorl->Panel2->Visible()) abort();
  const bool placed = FormQuorl->Edit1->Visible();
  if (placed) {
    const std::string name = data[1] % 2 ? "Zoe" : "J\xC3\xBCrgen";
    FormQuorl->Edit1->SetText(name);
    FormQuorl->ok2Click(FormQuorl->ok2);
    const std::string entry = Format("%.3d", punkte) + " " + name;
    TIniFile ini(path);
    bool found = false;
    for (int i = 1; i <= 10; ++i) found = found || ini.ReadString("Beste", "b" + IntToStr(i), "") == entry;
    if (!found) abort();  // a new score lost
  } else {
    FormQuorl->ok2Click(FormQuorl->ok2);
  }
  if (FormQuorl->Panel2->Visible()) abort();

  laut = laut0;
  FormQuorl->schreiben();
  laut = !laut0;
  hund = 0, schnell = 0;
  FormQuorl->lesen();
  if (laut != laut0 || hund != hund0 || schnell != schnell0) abort();
  if (!backend->Messages().empty()) abort();

  const bool utf16 = quorlx_fuzz::RealUtf16(content);
  if (!utf16 && !Within(Kept(content), Kept(Get(path)))) {
    if (getenv("QUORLX_FUZZ_DUMP")) Put(getenv("QUORLX_FUZZ_DUMP"), Get(path));
    abort();
  }
  laut = false;
  return 0;
}
