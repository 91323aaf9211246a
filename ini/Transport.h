// Files read and written through another process instead of the disk.
#pragma once

#include <memory>
#include <optional>
#include <string>

#include "ini/Changes.h"

// A process that holds the right to a file on behalf of this one (the
// keeper of the shared file, keeper/Keeper.h). TIniFile objects for a
// routed path reach the file only through it.
class IniTransport {
 public:
  virtual ~IniTransport() = default;
  // The file's bytes; nothing when it cannot be read.
  virtual std::optional<std::string> Read() = 0;
  // Refused when the write was refused or could not be asked for.
  virtual IniUpdate Update(const TIniChanges& changes) = 0;
};

// From now on the file at `path` (exactly as TIniFile is given it) is read
// and written through `transport`; nullptr routes it back to the disk.
void RouteIniFile(const std::string& path, std::shared_ptr<IniTransport> transport);

namespace ini {
// The transport of a routed file; nullptr for a file on the disk.
IniTransport* RouteOf(const std::string& path);
}  // namespace ini
