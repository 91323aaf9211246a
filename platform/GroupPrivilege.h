// The group privilege of a setgid installation.
//
// Installed for every user of the machine, the program runs setgid to the
// group that owns the shared score folder. It holds that group only while
// it works on the shared file, and runs everything else (SDL, fonts,
// sound, the user's own files) with the player's own group. A program
// that is not setgid has nothing to hold and behaves the same either way.
#pragma once

#include <sys/types.h>

// Switches the effective group to the real group and remembers the one the
// program was started with. Called first thing in main; ends the process
// when the group cannot be given up.
void DropGroupPrivilege();

// Takes the remembered group back for its lifetime, with a umask that lets
// the group write the files created meanwhile (a file shared through the
// group must stay writable for the other players), and gives both back
// when it ends, an exception unwinding included. Does nothing when `wanted`
// is false or when there is no group to take back.
class GroupPrivilege {
 public:
  explicit GroupPrivilege(bool wanted = true);
  ~GroupPrivilege();
  GroupPrivilege(const GroupPrivilege&) = delete;
  GroupPrivilege& operator=(const GroupPrivilege&) = delete;

 private:
  bool taken_ = false;
  mode_t mask_ = 0;
};
