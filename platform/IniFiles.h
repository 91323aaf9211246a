// INI text files, read and written key by key.
#pragma once

#include <string>

#include "platform/SysUtils.h"

// A write that the system refused; the message names the file.
class EIniFileException : public Exception {
 public:
  using Exception::Exception;
};

// Section and key names compare without regard to case. Each write reaches
// the file before the call returns; writing replaces the file atomically,
// so no reader ever sees a torn file. A path without a folder lies in the
// user's data folder ($XDG_DATA_HOME/quorlx/, by default
// ~/.local/share/quorlx/).
class TIniFile {
 public:
  explicit TIniFile(const std::string& fileName);
  ~TIniFile();

  const std::string& FileName() const { return path_; }

  std::string ReadString(const std::string& section, const std::string& key,
                         const std::string& def) const;
  int ReadInteger(const std::string& section, const std::string& key, int def) const;
  bool ReadBool(const std::string& section, const std::string& key, bool def) const;

  // Raise EIniFileException ("In %s kann nicht geschrieben werden").
  void WriteString(const std::string& section, const std::string& key, const std::string& value);
  void WriteInteger(const std::string& section, const std::string& key, int value);
  void WriteBool(const std::string& section, const std::string& key, bool value);
  // Reports no failure.
  void DeleteKey(const std::string& section, const std::string& key);

 private:
  std::string path_;
};
