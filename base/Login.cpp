#include "base/Login.h"

#include <pwd.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <vector>

namespace {

// The user's entry as `lookup` (getpwuid_r or getpwnam_r of a key) finds
// it, given to `take`; false when there is none.
template <typename Lookup, typename Take>
bool WithEntry(Lookup lookup, Take take) {
  // The buffer must hold every line the lookup passes over on its way (a
  // files database is read line by line), so it grows until it does.
  const long hint = sysconf(_SC_GETPW_R_SIZE_MAX);
  std::vector<char> buf(hint > 0 ? static_cast<std::size_t>(hint) : 1024);
  for (;;) {
    struct passwd pw;
    struct passwd* found = nullptr;
    const int e = lookup(&pw, buf.data(), buf.size(), &found);
    if (e == 0 && found) take(*found);
    if (e == 0) return found != nullptr;
    if (e != ERANGE || buf.size() >= kLoginBufferLimit) return false;
    buf.resize(std::min(buf.size() * 2, kLoginBufferLimit));
  }
}

// One field of the user's entry, `field` of it; empty when there is none.
std::string EntryField(uid_t uid, char* passwd::*field) {
  std::string out;
  WithEntry([uid](struct passwd* pw, char* buf, std::size_t n,
                  struct passwd** found) { return getpwuid_r(uid, pw, buf, n, found); },
            [&](const struct passwd& pw) { out = pw.*field ? pw.*field : ""; });
  return out;
}

}  // namespace

std::string LoginNameOf(uid_t uid) { return EntryField(uid, &passwd::pw_name); }

std::string HomeFolderOf(uid_t uid) { return EntryField(uid, &passwd::pw_dir); }

std::optional<uid_t> UserIdOf(const std::string& login) {
  std::optional<uid_t> uid;
  WithEntry([&login](struct passwd* pw, char* buf, std::size_t n,
                     struct passwd** found) { return getpwnam_r(login.c_str(), pw, buf, n, found); },
            [&](const struct passwd& pw) { uid = pw.pw_uid; });
  return uid;
}
