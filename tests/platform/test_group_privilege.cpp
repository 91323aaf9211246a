// The group of a setgid installation: given up at start, held only inside
// a GroupPrivilege, with a umask that keeps new files group-writable.

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <stdexcept>

#include "platform/GroupPrivilege.h"

namespace {

mode_t CurrentUmask() {
  const mode_t m = umask(0);
  umask(m);
  return m;
}

TEST(GroupPrivilege, WithoutASetgidStartNothingChanges) {
  const gid_t group = getegid();
  umask(077);
  DropGroupPrivilege();
  {
    GroupPrivilege held;
    EXPECT_EQ(getegid(), group);
    EXPECT_EQ(CurrentUmask(), 077u);
  }
  EXPECT_EQ(getegid(), group);
  EXPECT_EQ(CurrentUmask(), 077u);
}

// Started as setgid to another group (real 0, effective and saved 4242):
// only root can set this up.
TEST(GroupPrivilege, TheGroupIsHeldOnlyInsideTheGuard) {
  if (geteuid() != 0) GTEST_SKIP() << "setting up a setgid start needs root";
  const gid_t games = 4242;
  ASSERT_EQ(setresgid(0, games, games), 0);
  umask(077);
  DropGroupPrivilege();
  EXPECT_EQ(getegid(), 0u);

  char dir[] = "/tmp/quorlx-group-XXXXXX";
  ASSERT_NE(mkdtemp(dir), nullptr);
  const std::string file = std::string(dir) + "/f";
  {
    GroupPrivilege held;
    EXPECT_EQ(getegid(), games);
    std::FILE* f = std::fopen(file.c_str(), "w");
    ASSERT_NE(f, nullptr);
    std::fclose(f);
  }
  EXPECT_EQ(getegid(), 0u);
  EXPECT_EQ(CurrentUmask(), 077u);
  struct stat st {};
  ASSERT_EQ(stat(file.c_str(), &st), 0);
  EXPECT_EQ(st.st_gid, games);
  EXPECT_EQ(st.st_mode & 0777, 0664u);

  // Not wanted: not taken. Left by an exception: given back.
  {
    GroupPrivilege notWanted(false);
    EXPECT_EQ(getegid(), 0u);
  }
  try {
    GroupPrivilege held;
    throw std::runtime_error("refused");
  } catch (const std::runtime_error&) {
  }
  EXPECT_EQ(getegid(), 0u);
  EXPECT_EQ(CurrentUmask(), 077u);

  std::remove(file.c_str());
  rmdir(dir);
  ASSERT_EQ(setresgid(0, 0, 0), 0);
  DropGroupPrivilege();
}

}  // namespace
