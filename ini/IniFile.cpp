#include "ini/IniFile.h"

#include <new>
#include <optional>

#include "ini/Files.h"
#include "ini/Text.h"
#include "ini/Transport.h"

using namespace ini;

namespace {

// The file's bytes, from the disk or through its transport; `refused`: it
// could not be read (a routed file that gives nothing, a file on the disk
// that is there but unreadable or damaged), which no missing file is.
std::optional<std::string> ReadContent(const std::string& path, bool& refused) {
  if (IniTransport* t = RouteOf(path)) {
    std::optional<std::string> content = t->Read();
    refused = !content;
    return content;
  }
  return ReadFile(path, &refused);
}

// The file's lines; nothing when it is missing, unreadable or damaged.
// A routed file is read through its transport, whose own end applies the
// same bounds.
std::optional<Document> Load(const std::string& path, bool& refused) {
  std::optional<std::string> content = ReadContent(path, refused);
  if (!content) return std::nullopt;
  try {
    return Parse(*content);
  } catch (const std::bad_alloc&) {
    TellDamaged(path, "cannot be read (out of memory)");
    refused = true;
    return std::nullopt;
  }
}

// The same, read from the file; nothing when the file is missing too.
std::optional<std::string> Lookup(const std::string& path, const std::string& section, const std::string& key) {
  bool refused = false;
  std::optional<Document> doc = Load(path, refused);
  if (!doc) return std::nullopt;
  return Lookup(*doc, section, key);
}

}  // namespace

struct TIniFile::Snapshot {
  ini::Document doc;  // empty for a missing file
};

bool TIniFile::ReadSnapshot() {
  auto snap = std::make_unique<Snapshot>();
  bool refused = false;
  std::optional<Document> doc = Load(path_, refused);
  if (doc) snap->doc = std::move(*doc);
  snapshot_ = std::move(snap);
  return !refused;
}

TIniFile::TIniFile(const std::string& fileName) : path_(fileName) {
  if (fileName.find('/') == npos) {
    std::string folder = DataFolder();
    if (!folder.empty()) {
      folder_ = folder;
      path_ = folder + "/" + fileName;
    }
  }
}

TIniFile::~TIniFile() = default;

std::string TIniFile::ReadString(const std::string& section, const std::string& key, const std::string& def) const {
  return (snapshot_ ? Lookup(snapshot_->doc, section, key) : Lookup(path_, section, key)).value_or(def);
}

int TIniFile::ReadInteger(const std::string& section, const std::string& key, int def) const {
  int value = 0;
  return TryStrToInt(ReadString(section, key, ""), value) ? value : def;
}

bool TIniFile::ReadBool(const std::string& section, const std::string& key, bool def) const {
  return ReadInteger(section, key, def ? 1 : 0) != 0;
}

void TIniFile::WriteString(const std::string& section, const std::string& key, const std::string& value) {
  TIniChanges one;
  one.WriteString(section, key, value);
  UpdateFile(one);
}

void TIniFile::WriteInteger(const std::string& section, const std::string& key, int value) {
  WriteString(section, key, IntToStr(value));
}

void TIniFile::WriteBool(const std::string& section, const std::string& key, bool value) {
  WriteString(section, key, value ? "1" : "0");
}

void TIniFile::DeleteKey(const std::string& section, const std::string& key) {
  // Cheap check first: most deletes find nothing to do and need no lock.
  snapshot_.reset();
  if (!Lookup(path_, section, key)) return;
  TIniChanges one;
  one.DeleteKey(section, key);
  UpdateFile(one);
}

void TIniFile::UpdateFile(const TIniChanges& changes) {
  snapshot_.reset();
  if (changes.Empty()) return;
  using Kind = TIniChanges::Kind;
  bool writes = false, expects = false;
  for (const TIniChanges::Change& c : changes.Changes()) {
    writes = writes || c.kind == Kind::Write;
    expects = expects || c.kind == Kind::Expect;
  }
  IniUpdate outcome = IniUpdate::Refused;
  if (IniTransport* t = RouteOf(path_)) {
    outcome = t->Update(changes);
  } else {
    if (writes && !folder_.empty()) MakeFolders(folder_);
    bool held = true;
    try {
      const bool written = Update(
          path_,
          [&](Document& doc) {
            held = ExpectationsHold(doc, changes);
            return held && ApplyChanges(doc, changes);
          },
          !writes && !expects);
      outcome = !held ? IniUpdate::Changed : written ? IniUpdate::Done : IniUpdate::Refused;
    } catch (const std::bad_alloc&) {
      outcome = IniUpdate::Refused;  // out of memory: refused like any failed write
    }
  }
  if (outcome == IniUpdate::Changed) throw EIniFileChanged(path_ + " changed meanwhile");
  if (outcome == IniUpdate::Refused && writes) throw Refusal();
}

EIniFileException TIniFile::Refusal() const {
  return EIniFileException("In " + path_ + " kann nicht geschrieben werden");
}
