#include "platform/GroupPrivilege.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>

namespace {

bool g_held = false;
gid_t g_group = 0;

// Going on with a group the program should not hold is worse than stopping.
[[noreturn]] void CannotDrop() {
  std::fputs("quorlx: cannot give up the group privilege\n", stderr);
  std::_Exit(1);
}

}  // namespace

void DropGroupPrivilege() {
  const gid_t real = getgid(), effective = getegid();
  g_held = real != effective;
  g_group = effective;
  if (g_held && (setegid(real) != 0 || getegid() != real)) CannotDrop();
}

GroupPrivilege::GroupPrivilege(bool wanted) {
  if (!wanted || !g_held || setegid(g_group) != 0) return;
  taken_ = true;
  mask_ = umask(S_IWOTH);
}

GroupPrivilege::~GroupPrivilege() {
  if (!taken_) return;
  umask(mask_);
  if (setegid(getgid()) != 0) CannotDrop();
}
