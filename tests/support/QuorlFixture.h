// The main window in the headless backend, with its settings file in a
// temporary folder of the test's own.
#pragma once

#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <fstream>
#include <initializer_list>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "app/Unit1.h"
#include "toolkit/Forms.h"
#include "toolkit/Resources.h"
#include "backends/headless/HeadlessBackend.h"
#include "settings/SharedFolder.h"

namespace quorlx_test {

namespace fs = std::filesystem;

inline std::string ReadText(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

inline void WriteText(const fs::path& p, const std::string& text) {
  std::ofstream out(p, std::ios::binary | std::ios::trunc);
  out << text;
}

// The lines of one section, without its header, up to the next header.
inline std::vector<std::string> SectionLines(const std::string& text, const std::string& section) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  std::string line;
  bool inside = false;
  while (std::getline(in, line)) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (!line.empty() && line.front() == '[') {
      inside = line == "[" + section + "]";
      continue;
    }
    if (inside && !line.empty()) lines.push_back(line);
  }
  return lines;
}

// A folder that is removed with everything in it at the end of the test.
class TempFolder {
 public:
  TempFolder() {
    std::string tmpl = (fs::temp_directory_path() / "quorlx-test-XXXXXX").string();
    if (!mkdtemp(tmpl.data())) throw std::runtime_error("mkdtemp failed");
    path_ = tmpl;
  }
  ~TempFolder() {
    std::error_code ec;
    // Folders a test made read-only must be writable again to be removed.
    for (auto it = fs::recursive_directory_iterator(path_, ec); it != fs::end(it); it.increment(ec))
      fs::permissions(it->path(), fs::perms::owner_all, fs::perm_options::add, ec);
    fs::remove_all(path_, ec);
  }
  const fs::path& path() const { return path_; }

 private:
  fs::path path_;
};

// Which of the named bitmap resources the image shows; "" when none.
inline std::string PictureName(TImage* image, std::initializer_list<const char*> names) {
  const TBitmap* p = image->Picture();
  for (const char* name : names) {
    TBitmap ref;
    ref.LoadFromResourceName(name);
    if (ref.Empty() || ref.Width() != p->Width() || ref.Height() != p->Height()) continue;
    const std::size_t n = static_cast<std::size_t>(ref.Width()) * ref.Height();
    if (std::equal(ref.Data(), ref.Data() + n, p->Data())) return name;
  }
  return "";
}

// Starts the program as it starts for real: the form is created, which
// reads the settings file from the shared folder, here a folder of the
// test's own. The user's data folder lies in the test's folder too.
class QuorlTest : public ::testing::Test {
 protected:
  void SetUp() override {
    shared_ = tmp_.path() / "shared";
    fs::create_directory(shared_);
    setenv("XDG_DATA_HOME", (tmp_.path() / "data").c_str(), 1);
    Unit1::SetSharedFolderForTests(shared_.string());
  }

  void TearDown() override {
    Stop();
    Unit1::SetSharedFolderForTests("");
  }

  // The settings file in the shared folder.
  fs::path File() const { return shared_ / "QuorlX.mrk"; }

  // The unit's game state as at program start (it outlives each test).
  static void ResetState() {
    using namespace Unit1;
    folge.clear();
    stufe = zug = punkte = 0;
    tempo = 0;
    laeuft = computer = abbruch = klingt = letzter = gross = anzeige = false;
    laut = true;
    hund = 0;
    viel = false;
    ohne = true;
    schnell = 0;
  }

  void Start(std::uint32_t startTicks = 1000) {
    ResetState();
    auto backend = std::make_unique<HeadlessBackend>(startTicks);
    backend_ = backend.get();
    InitPlatform(std::move(backend));
    RegisterEmbeddedResources();
    // The process starts with the column on the main window.
    Unit1::versatzx = Unit1::versatzy = 0;
    Application->CreateForm(Unit1::FormQuorl);
    form_ = Unit1::FormQuorl;
  }

  void Stop() {
    if (!form_) return;
    ShutdownPlatform();
    Unit1::FormQuorl = nullptr;
    form_ = nullptr;
    backend_ = nullptr;
  }

  // A single click in the middle of the control, long after the last one
  // so that the two never make a double click.
  void ClickOn(TControl* c) {
    backend_->AdvanceClock(1000);
    TPoint o = c->WindowOrigin();
    backend_->Click(o.X + c->Width() / 2, o.Y + c->Height() / 2);
    Application->ProcessMessages();
  }

  // Sounds of that name (without regard to case) recorded since the last
  // ClearSounds.
  int SoundsNamed(const std::string& name) const {
    auto lower = [](std::string t) {
      for (char& ch : t) ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
      return t;
    };
    int n = 0;
    for (const auto& s : backend_->Sounds()) n += lower(s.name) == lower(name) ? 1 : 0;
    return n;
  }

  TempFolder tmp_;
  fs::path shared_;
  HeadlessBackend* backend_ = nullptr;
  Unit1::TFormQuorl* form_ = nullptr;
};

}  // namespace quorlx_test
