// Login names from the user database, whatever the length of its lines.

#include <gtest/gtest.h>
#include <fcntl.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "base/Login.h"

namespace {

namespace fs = std::filesystem;

bool WriteFile(const std::string& path, const std::string& text) {
  const int fd = open(path.c_str(), O_WRONLY | O_CLOEXEC);
  if (fd < 0) return false;
  const bool ok = write(fd, text.data(), text.size()) == static_cast<ssize_t>(text.size());
  return close(fd) == 0 && ok;
}

// A mount namespace of its own for this process (and a user namespace
// too when it is not root), in which a file can be laid over another.
bool OwnMounts() {
  const uid_t uid = getuid();
  const gid_t gid = getgid();
  if (geteuid() == 0) {
    if (unshare(CLONE_NEWNS) != 0) return false;
  } else {
    if (unshare(CLONE_NEWUSER | CLONE_NEWNS) != 0) return false;
    if (!WriteFile("/proc/self/setgroups", "deny") ||
        !WriteFile("/proc/self/uid_map", std::to_string(uid) + " " + std::to_string(uid) + " 1") ||
        !WriteFile("/proc/self/gid_map", std::to_string(gid) + " " + std::to_string(gid) + " 1"))
      return false;
  }
  return mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) == 0;
}

// The login names of this process's user and of `other` with `passwd` as the user
// database's file, in a child process: "name|other", or "" when the
// machine gives no way to lay the file over /etc/passwd.
std::string NamesWith(const std::string& passwd, uid_t other) {
  char tmpl[] = "/tmp/quorlx-passwd-XXXXXX";
  const int fd = mkstemp(tmpl);
  if (fd < 0) return "";
  if (write(fd, passwd.data(), passwd.size()) != static_cast<ssize_t>(passwd.size())) return "";
  fchmod(fd, 0644);
  close(fd);
  int out[2];
  if (pipe(out) != 0) return "";
  const pid_t child = fork();
  if (child == 0) {
    close(out[0]);
    if (!OwnMounts() || mount(tmpl, "/etc/passwd", nullptr, MS_BIND, nullptr) != 0) _exit(77);
    const std::string said = LoginNameOf(getuid()) + "|" + LoginNameOf(other);
    if (write(out[1], said.data(), said.size()) != static_cast<ssize_t>(said.size())) _exit(1);
    _exit(0);
  }
  close(out[1]);
  std::string got;
  char buf[256];
  for (ssize_t n; (n = read(out[0], buf, sizeof buf)) > 0;) got.append(buf, static_cast<std::size_t>(n));
  close(out[0]);
  int status = 0;
  waitpid(child, &status, 0);
  unlink(tmpl);
  if (WIFEXITED(status) && WEXITSTATUS(status) == 77) return "";
  return got;
}

std::string Entry(const std::string& name, uid_t uid, const std::string& gecos = "") {
  return name + ":x:" + std::to_string(uid) + ":" + std::to_string(uid) + ":" + gecos + ":/nonexistent:/bin/sh\n";
}

// Entries longer than any first guess of the buffer, before the player's
// or her own, still give her name.
TEST(LoginName, ComesWhateverTheLengthOfTheDatabasesLines) {
  const uid_t me = getuid();
  const uid_t other = me == 54322 ? 54323 : 54322;
  struct Case {
    const char* name;
    std::string passwd;
  };
  const Case cases[] = {
      {"short lines", Entry("qxshort", 54320) + Entry("qxme", me) + Entry("qxother", other)},
      {"a line of 5000 bytes before hers",
       Entry("qxlong", 54321, std::string(5000, 'g')) + Entry("qxme", me) + Entry("qxother", other)},
      {"a line of 100000 bytes before hers",
       Entry("qxlong", 54321, std::string(100000, 'g')) + Entry("qxme", me) + Entry("qxother", other)},
      {"her own line of 9000 bytes",
       Entry("qxme", me, std::string(9000, 'g')) + Entry("qxother", other, std::string(9000, 'h'))},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string got = NamesWith(c.passwd, other);
    if (got.empty()) GTEST_SKIP() << "no mount namespace to lay a user database over /etc/passwd";
    EXPECT_EQ(got, "qxme|qxother");
  }
  const std::string none = NamesWith(Entry("qxsomeone", 54321), other);
  EXPECT_EQ(none.substr(none.find('|')), "|") << "no entry, no name";
}

}  // namespace
