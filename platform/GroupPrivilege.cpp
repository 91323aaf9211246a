#include "platform/GroupPrivilege.h"

#include <unistd.h>

#include <cstdio>
#include <cstdlib>

bool StartedSetgid() { return getegid() != getgid(); }

void GiveUpGroup() {
  const gid_t player = getgid();
  gid_t real = 0, effective = 0, saved = 0;
  if (setresgid(player, player, player) != 0 || getresgid(&real, &effective, &saved) != 0 ||
      real != player || effective != player || saved != player) {
    // Going on with a group the game should not hold is worse than stopping.
    std::fputs("quorlx: cannot give up the group privilege; not started\n", stderr);
    std::_Exit(1);
  }
}
