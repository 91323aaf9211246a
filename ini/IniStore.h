// Where INI texts live on a platform without files for them (the web
// build keeps them in the browser's storage). TIniFile reads and replaces
// whole texts through it, by the file's name without its folder; every
// rule of the format stays in the INI layer (ini/). Without a
// store: files.
#pragma once

#include <functional>
#include <optional>
#include <string>

class IniTextStore {
 public:
  virtual ~IniTextStore() = default;
  // The stored text; nothing when there is none or the store cannot be read.
  virtual std::optional<std::string> Read(const std::string& name) = 0;
  // One locked update, shared with every other copy of the program: reads
  // the text (nothing when there is none) and, when `edit` returns true,
  // stores what it made of it. False when the store refused.
  virtual bool Update(const std::string& name, const std::function<bool(std::optional<std::string>&)>& edit) = 0;
};

// Installs the store (nullptr: files again). It must outlive its use.
void SetIniTextStore(IniTextStore* store);
IniTextStore* CurrentIniTextStore();
