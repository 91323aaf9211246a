// The settings file of the web build: its text in the page's localStorage
// under the file's name, the same INI text as on the desktop. An update
// holds the page's lock of that name (navigator.locks), which every tab of
// the page shares, so two tabs that save at once lose nothing. Storage the
// browser refuses (turned off, private windows, a full quota) reads as a
// missing file and refuses the write.
#include <emscripten.h>

#include <cstdlib>

#include "platform/ini/IniStore.h"
#include "platform/web/WebStorage.h"

// clang-format off
// The text, malloc'ed; 0 when there is none or storage is refused.
EM_JS(char*, qx_storage_read, (const char* name), {
  var t = null;
  try { t = window.localStorage.getItem(UTF8ToString(name)); } catch (e) { t = null; }
  return t === null ? 0 : Module.qx.newString(t);
});
EM_JS(int, qx_storage_write, (const char* name, const char* text), {
  try { window.localStorage.setItem(UTF8ToString(name), UTF8ToString(text)); return 1; } catch (e) { return 0; }
});
// Waits until the page holds the lock of the name; without the Web Locks
// API (a page not served from a secure origin) there is no lock to take.
EM_ASYNC_JS(void, qx_storage_lock, (const char* name), {
  var qx = Module.qx;
  if (!navigator.locks) return;
  await new Promise(function (held) {
    navigator.locks.request('quorlx:' + UTF8ToString(name), function () {
      return new Promise(function (release) { qx.unlock = release; held(); });
    }).catch(function () { held(); });
  });
});
// The lock is handed on 100 ms after the update: a text written to
// localStorage reaches the other tabs a moment later, by another way than
// the lock, and the next tab must read it. The game does not wait for this.
EM_JS(void, qx_storage_unlock, (), {
  var qx = Module.qx;
  if (qx.unlock) { var r = qx.unlock; qx.unlock = null; setTimeout(r, 100); }
});
// clang-format on

namespace {

class LocalStorage : public IniTextStore {
 public:
  std::optional<std::string> Read(const std::string& name) override {
    char* t = qx_storage_read(name.c_str());
    if (!t) return std::nullopt;
    std::string s = t;
    std::free(t);
    return s;
  }

  bool Update(const std::string& name, const std::function<bool(std::optional<std::string>&)>& edit) override {
    qx_storage_lock(name.c_str());
    struct Unlock {
      ~Unlock() { qx_storage_unlock(); }
    } unlock;
    std::optional<std::string> text = Read(name);
    if (!edit(text)) return true;
    return qx_storage_write(name.c_str(), text->c_str()) != 0;
  }
};

}  // namespace

void UseBrowserStorage() {
  static LocalStorage store;
  SetIniTextStore(&store);
}
