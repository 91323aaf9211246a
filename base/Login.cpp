#include "base/Login.h"

#include <pwd.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <vector>

namespace {

// One field of the user's entry, `field` of it; empty when there is none.
std::string EntryField(uid_t uid, char* passwd::*field) {
  // The buffer must hold every line the lookup passes over on its way (a
  // files database is read line by line), so it grows until it does.
  const long hint = sysconf(_SC_GETPW_R_SIZE_MAX);
  std::vector<char> buf(hint > 0 ? static_cast<std::size_t>(hint) : 1024);
  for (;;) {
    struct passwd pw;
    struct passwd* found = nullptr;
    const int e = getpwuid_r(uid, &pw, buf.data(), buf.size(), &found);
    if (e == 0) return found && found->*field ? found->*field : "";
    if (e != ERANGE || buf.size() >= kLoginBufferLimit) return "";
    buf.resize(std::min(buf.size() * 2, kLoginBufferLimit));
  }
}

}  // namespace

std::string LoginNameOf(uid_t uid) { return EntryField(uid, &passwd::pw_name); }

std::string HomeFolderOf(uid_t uid) { return EntryField(uid, &passwd::pw_dir); }
