// INI text files, read and written key by key.
#pragma once

#include <memory>
#include <string>

#include "base/SysUtils.h"
#include "ini/Changes.h"

// A write that the system refused; the message names the file.
class EIniFileException : public Exception {
 public:
  using Exception::Exception;
};

// An update whose expectation no longer held: the file was changed by
// another writer since the caller read it, and this update changed nothing.
class EIniFileChanged : public Exception {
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
//   part of them: "  b1 =  x  " reads as key "b1" with value "x"; files
//   edited by hand rely on it. A value is otherwise returned verbatim.
// - Text is UTF-8. A name or value that is not valid UTF-8 is read as
//   Windows-1252 (files of older versions of the game); a file that starts
//   with a UTF-16 byte-order mark (LE or BE) and decodes as UTF-16 (even
//   length, no lone surrogate, every CR and LF byte part of a 16-bit line
//   break) is read as UTF-16, and the next write that changes it writes the
//   whole file as UTF-8 without a mark. A file that only starts with the
//   two bytes of a mark is read as bytes like any other.
// - A file larger than 1 MiB, or with a line longer than 4096 bytes, is
//   damaged: it is not parsed, reads as a missing file, and every write
//   that would change it is refused (stderr says so once). Running out of
//   memory while reading a file counts the same.
// - A write changes only the line of its key, and that line only when its
//   value differs (or inserts one after the
//   section's last key line, or appends a new section at the end of the
//   file); every other byte stays as found, line endings (LF or CRLF) and a
//   leading byte-order mark included. A new file uses LF and gets no mark.
// - Names and values are written in their safe form: a line break (CR, LF)
//   or a NUL becomes a blank, as do "=" in a key name and "]" in a section
//   name, and a key name loses the blanks, ";" and "[" it starts with, so
//   that a text from outside can never create or change another key or
//   section and a key that is written is the key that is read back. Reads
//   look names up in the same safe form.
//
// A write replaces the file by a complete new one (created in the same
// folder, then renamed over the old one), keeps the old file's permission
// bits and group, and refuses a file that is a symbolic link. Writers of one
// folder take turns through a lock on the folder; reads take no lock and
// read the file afresh every time. In a folder that other users may write
// in, a symbolic link is not read either (it reads as a missing file, and
// stderr says so once). A file routed through a transport (RouteIniFile,
// ini/Transport.h) is read and written only through it, the
// shared file through its keeper, which rewrites it in place
// (keeper/SharedFile.h).
class TIniFile {
 public:
  explicit TIniFile(const std::string& fileName);
  ~TIniFile();

  // The path in use: the one given, or the full path for a bare file name.
  const std::string& FileName() const { return path_; }

  // From now on the reads of this object all see the file as it is now,
  // one version of it, even when another copy replaces it in between (the
  // ten rows of the best list read together). Writes end the snapshot.
  // False when the file is there but could not be read: through its
  // transport (the keeper refused, was busy or has gone), or on the disk
  // (a folder in its place, damaged, no right to read it). The reads then
  // give their defaults, which are no picture of the file; a missing file
  // is read, as empty.
  bool ReadSnapshot();

  std::string ReadString(const std::string& section, const std::string& key, const std::string& def) const;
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

  // Applies the changes in their order as one replacement of the file,
  // under the folder's lock: the file is read, changed and written once, so
  // every reader and writer sees all of the changes or none. The lines come
  // out as the same writes one by one would leave them. When the system
  // refuses, raises EIniFileException and the file stays as it was (changes
  // that only delete report no failure, as DeleteKey). When an expectation
  // fails, raises EIniFileChanged and changes nothing.
  void UpdateFile(const TIniChanges& changes);

  // What a refused write of this file raises: "In %s kann nicht
  // geschrieben werden", with the file's path.
  EIniFileException Refusal() const;

 private:
  struct Snapshot;
  std::unique_ptr<Snapshot> snapshot_;
  std::string path_;
  // The user's data folder, created at the first write; empty for a path
  // given with its folder.
  std::string folder_;
};
