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
//
// The file format:
// - "[name]" starts a section; "key=value" is a key line (the value is what
//   follows the first "="); lines starting with ";" and lines without "="
//   are kept but never read as keys; key lines before the first section
//   belong to none. Only the first section of a name and the first key of a
//   name in it count.
// - Blanks (spaces, tabs) around section names, key names and values are not
//   part of them: "  b1 =  x  " reads as key "b1" with value "x", so files
//   edited by hand with padding read as meant; a value is otherwise
//   returned verbatim.
// - A write changes only the line of its key (or inserts one after the
//   section's last key line, or appends a new section at the end of the
//   file); every other byte stays as found, line endings (LF or CRLF) and a
//   leading byte-order mark included. A new file uses LF and gets no mark.
// - Names and values are written in their safe form: a line break (CR, LF)
//   or a NUL becomes a blank, as do "=" in a key name and "]" in a section
//   name, so that a text from outside can never create or change another
//   key or section. Reads look names up in the same safe form.
//
// A write replaces the file by a complete new one (created in the same
// folder, then renamed over the old one), keeps the old file's permission
// bits and group, and refuses a file that is a symbolic link. Writers of one
// folder take turns through a lock on the folder; reads take no lock and
// read the file afresh every time.
class TIniFile {
 public:
  explicit TIniFile(const std::string& fileName);
  ~TIniFile();

  // The path in use: the one given, or the full path for a bare file name.
  const std::string& FileName() const { return path_; }

  std::string ReadString(const std::string& section, const std::string& key,
                         const std::string& def) const;
  // Decimal with optional leading blanks and sign, or hexadecimal after "$",
  // "0x" or "0X"; anything else (an empty value too) gives def.
  int ReadInteger(const std::string& section, const std::string& key, int def) const;
  // Read as an integer (def as 1 or 0); non-zero is true.
  bool ReadBool(const std::string& section, const std::string& key, bool def) const;

  // Raise EIniFileException ("In %s kann nicht geschrieben werden").
  void WriteString(const std::string& section, const std::string& key, const std::string& value);
  // Written in decimal.
  void WriteInteger(const std::string& section, const std::string& key, int value);
  // Written as "1" or "0".
  void WriteBool(const std::string& section, const std::string& key, bool value);
  // Reports no failure.
  void DeleteKey(const std::string& section, const std::string& key);

 private:
  std::string path_;
  // The user's data folder, created at the first write; empty for a path
  // given with its folder.
  std::string folder_;
};
