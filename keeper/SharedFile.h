// The shared file of every player, as its keeper reads and updates it.
#pragma once

#include <sys/types.h>

#include <optional>
#include <string>

#include "ini/Changes.h"

// The keeper's side: the shared file, rewritten in place so that it keeps
// the owner the installation gave it, under a lock on its companion file
// `name`.journal in the same folder. Both files must exist, be regular
// files owned by `owner` and not writable by others; anything else is
// refused and said on stderr. A save writes the whole new content into the
// companion first (length and checksum ahead of it), then into the file,
// then empties the companion; whoever next finds a complete companion
// copies it into the file first, so a save killed at any instant leaves
// the old content or the new one. The lock is waited for a few seconds at
// most. A damaged file (too large, a line too long, out of memory while
// reading it) reads as nothing and is not rewritten, as everywhere.
struct SharedIniPlace {
  std::string folder;  // without a trailing slash
  std::string name;
  uid_t owner = 0;
};
std::optional<std::string> ReadSharedIni(const SharedIniPlace& place);

namespace ini {
struct Document;
}

// A judge of the updates of the shared file, asked under the lock: before
// the expectations are checked and the changes applied, and again on the
// document they made. An update either call is false for is refused and
// the file stays as it was.
class SharedFileCheck {
 public:
  virtual ~SharedFileCheck() = default;
  virtual bool Before(const ini::Document& doc, const TIniChanges& changes) = 0;
  virtual bool After(const ini::Document& doc) = 0;
};

IniUpdate UpdateSharedIni(const SharedIniPlace& place, const TIniChanges& changes, SharedFileCheck* check = nullptr);
