// The INI layer's own files on the disk (or in a store of texts instead):
// read whole within the bounds, replaced whole under the folder's lock.
#pragma once

#include <sys/stat.h>
#include <unistd.h>

#include <functional>
#include <optional>
#include <string>

#include "ini/Text.h"

namespace ini {

class Fd {
 public:
  explicit Fd(int fd = -1) : fd_(fd) {}
  Fd(const Fd&) = delete;
  Fd& operator=(const Fd&) = delete;
  ~Fd() { Reset(); }
  int get() const { return fd_; }
  bool ok() const { return fd_ >= 0; }
  void Reset(int fd = -1) {
    if (fd_ >= 0) ::close(fd_);
    fd_ = fd;
  }
  // Closes now and tells whether the close reported no error.
  bool Close() {
    int fd = fd_;
    fd_ = -1;
    return fd < 0 || ::close(fd) == 0;
  }

 private:
  int fd_;
};

// The whole content of an open file, or nothing when reading fails or the
// file is damaged (which is told). Reads no more than the bound allows,
// whatever size the file claims.
std::optional<std::string> ReadBounded(int fd, const struct stat& st, const std::string& path);

// The file's bytes from the disk (or the store of texts); nothing when it
// is missing, unreadable or damaged. Reading follows a symbolic link,
// except in a folder that others may write in. `refused`, when given,
// tells an unreadable or damaged file (a folder in its place, a file over
// 1 MiB, no right to read it) from a missing one.
std::optional<std::string> ReadFile(const std::string& path, bool* refused = nullptr);

// Reads the file, lets `edit` change it and, when it did, replaces the file
// by the new content. False when the system refused the write.
// `mustExist`: a missing file is left alone (nothing to delete) and counts as done.
bool Update(const std::string& path, const std::function<bool(Document&)>& edit, bool mustExist);

// $XDG_DATA_HOME/quorlx when set and absolute, else ~/.local/share/quorlx;
// empty when there is no home folder at all.
std::string DataFolder();
// mkdir -p with mode 0700 for every folder it creates.
void MakeFolders(const std::string& folder);

}  // namespace ini
