// Login names and home folders from the user database.
#pragma once

#include <sys/types.h>

#include <cstddef>
#include <optional>
#include <string>

// The login name of the user `uid`; empty when the database has none (or
// its lookup would need more room than kLoginBufferLimit).
std::string LoginNameOf(uid_t uid);
// The home folder of the user `uid`; empty likewise.
std::string HomeFolderOf(uid_t uid);
// The user id of the login `login`; nothing when the database has none.
std::optional<uid_t> UserIdOf(const std::string& login);
inline constexpr std::size_t kLoginBufferLimit = std::size_t{1} << 24;
