// Login names and home folders from the user database.
#pragma once

#include <sys/types.h>

#include <cstddef>
#include <string>

// The login name of the user `uid`; empty when the database has none (or
// its lookup would need more room than kLoginBufferLimit).
std::string LoginNameOf(uid_t uid);
// The home folder of the user `uid`; empty likewise.
std::string HomeFolderOf(uid_t uid);
inline constexpr std::size_t kLoginBufferLimit = std::size_t{1} << 24;
