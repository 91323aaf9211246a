// Makes a file or a folder refuse writes, for root too. Another user is
// stopped by permission bits; root is not, so for root the place gets the
// immutable attribute (no writing, no replacing, no new entries in a
// folder) or, where the file system or the capabilities refuse that, a
// read-only bind mount in a mount namespace of this process's own.
#pragma once

#include <fcntl.h>
#include <linux/fs.h>
#include <sched.h>
#include <sys/ioctl.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>

namespace quorlx_test {

class WriteBarrier {
 public:
  // mode: the permission bits that stop a user other than root.
  WriteBarrier(const std::string& path, mode_t mode) : path_(path) {
    if (::geteuid() != 0) {
      struct stat st {};
      if (::stat(path.c_str(), &st) == 0 && ::chmod(path.c_str(), mode) == 0) {
        old_mode_ = st.st_mode & 07777;
        how_ = Chmod;
      }
    } else if (SetImmutable(true)) {
      how_ = Immutable;
    } else if (OwnMountNamespace() && ::mount(path.c_str(), path.c_str(), nullptr, MS_BIND, nullptr) == 0) {
      if (::mount(nullptr, path.c_str(), nullptr, MS_REMOUNT | MS_BIND | MS_RDONLY, nullptr) == 0) {
        how_ = ReadOnlyMount;
      } else {
        ::umount2(path.c_str(), MNT_DETACH);
      }
    }
  }
  ~WriteBarrier() {
    switch (how_) {
      case Chmod: ::chmod(path_.c_str(), old_mode_); break;
      case Immutable: SetImmutable(false); break;
      case ReadOnlyMount: ::umount2(path_.c_str(), MNT_DETACH); break;
      case None: break;
    }
  }
  WriteBarrier(const WriteBarrier&) = delete;
  WriteBarrier& operator=(const WriteBarrier&) = delete;

  // False when nothing here can stop this user from writing.
  bool Holds() const { return how_ != None; }

 private:
  enum How { None, Chmod, Immutable, ReadOnlyMount };

  bool SetImmutable(bool on) {
    const int fd = ::open(path_.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return false;
    int flags = 0;
    bool ok = ::ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0;
    if (ok) {
      flags = on ? flags | FS_IMMUTABLE_FL : flags & ~FS_IMMUTABLE_FL;
      ok = ::ioctl(fd, FS_IOC_SETFLAGS, &flags) == 0;
    }
    ::close(fd);
    return ok;
  }

  // Mounts made after this stay inside this process: the copied mounts are
  // made private first, so nothing reaches the rest of the machine.
  static bool OwnMountNamespace() {
    static const bool own =
        ::unshare(CLONE_NEWNS) == 0 && ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) == 0;
    return own;
  }

  std::string path_;
  How how_ = None;
  mode_t old_mode_ = 0;
};

}  // namespace quorlx_test
