// The settings file of the web build: the same INI text as on the desktop,
// kept as bytes in the page's IndexedDB (database "quorlx", store "files",
// under the file's name) and handed to the game as bytes with their length,
// whatever they hold. An update is one read-write transaction of the store:
// the browser runs such transactions one after another across every tab
// of the page, so two tabs that save at once lose nothing, on any origin
// and with no lock of the page's own. The text that earlier visits kept in
// localStorage is carried over once, when the database is made. A wait for
// the store ends after 3 s as a refusal, as the desktop gives up on a lock
// held that long. Storage the browser refuses (turned off, a full quota)
// reads as a missing file and refuses the write.
#include <emscripten.h>

#include <cstddef>
#include <cstdlib>

#include "ini/IniStore.h"
#include "backends/web/WebBackend.h"

// clang-format off
EM_JS(void, qx_storage_init, (), {
  if (Module.qxStore) return;
  var s = Module.qxStore = { db: null, tx: null, name: "", WAIT_MS: 3000 };
  // A stored value as bytes. A text of localStorage becomes UTF-8, each
  // lone surrogate U+FFFD and what follows it unharmed.
  s.bytes = function (v) {
    if (v === undefined || v === null) return null;
    if (typeof v === 'string') return new TextEncoder().encode(v);
    if (v instanceof ArrayBuffer) return new Uint8Array(v);
    if (ArrayBuffer.isView(v)) return new Uint8Array(v.buffer, v.byteOffset, v.byteLength);
    return null;
  };
  // The database, opened once; null when the browser refuses it.
  s.open = function (name) {
    if (s.db) return s.db;
    var p = s.db = new Promise(function (resolve) {
      var req;
      try { req = indexedDB.open('quorlx', 1); } catch (e) { resolve(null); return; }
      req.onupgradeneeded = function () {
        var files = req.result.createObjectStore('files');
        var old = null;
        try { old = window.localStorage.getItem(name); } catch (e) { old = null; }
        if (old !== null) files.put(s.bytes(old), name);
      };
      req.onsuccess = function () {
        var db = req.result;
        // A newer page asks for the database: it gets it, this one opens it again.
        db.onversionchange = function () { db.close(); if (s.db === p) s.db = null; };
        db.onclose = function () { if (s.db === p) s.db = null; };
        resolve(db);
      };
      req.onerror = function () { resolve(null); };
    });
    p.then(function (db) { if (!db && s.db === p) s.db = null; });
    return p;
  };
  // A transaction of the store and the read of the text in it. Resolves
  // inside the read's success event, while the transaction is still
  // active, with { tx, value } (value null: no text), or with null when
  // the store is refused or the wait took WAIT_MS.
  s.begin = function (name, mode) {
    return new Promise(function (resolve) {
      var done = false, tx = null;
      var finish = function (r) {
        if (done) return false;
        done = true;
        clearTimeout(timer);
        resolve(r);
        return true;
      };
      var timer = setTimeout(function () {
        finish(null);
        if (tx) { try { tx.abort(); } catch (e) { /* it has ended */ } }
      }, s.WAIT_MS);
      s.open(name).then(function (db) {
        if (done) return;
        if (!db) { finish(null); return; }
        try {
          tx = db.transaction('files', mode);
          var req = tx.objectStore('files').get(name);
          req.onsuccess = function () { finish({ tx: tx, value: s.bytes(req.result) }); };
          req.onerror = function () { finish(null); };
        } catch (e) {
          finish(null);
        }
      });
    });
  };
  // The bytes as a malloc'ed copy at *out (the game frees it); their length.
  s.give = function (bytes, out) {
    var p = _malloc(Math.max(1, bytes.length));
    HEAPU8.set(bytes, p);
    HEAPU32[out >> 2] = p;
    return bytes.length;
  };
});

// The stored text at *out and its length; -1 when there is none, -2 when
// the store is refused.
EM_ASYNC_JS(int, qx_storage_read, (const char* name, unsigned char** out), {
  var s = Module.qxStore;
  var r = await s.begin(UTF8ToString(name), 'readonly');
  if (!r) return -2;
  return r.value ? s.give(r.value, out) : -1;
});

// Starts an update: the text as qx_storage_read gives it, read in the
// read-write transaction that qx_storage_commit or qx_storage_end closes.
// The game edits it before the transaction could end: the wasm resumes
// within the read's success event.
EM_ASYNC_JS(int, qx_storage_begin, (const char* name, unsigned char** out), {
  var s = Module.qxStore;
  var n = UTF8ToString(name);
  var r = await s.begin(n, 'readwrite');
  if (!r) return -2;
  s.tx = r.tx;
  s.name = n;
  return r.value ? s.give(r.value, out) : -1;
});

// Writes the new text in the update's transaction and waits until it is
// stored; 1 when it is, 0 when the browser refused it. The transaction is
// committed at once, so a page closed right after keeps it.
EM_ASYNC_JS(int, qx_storage_commit, (const unsigned char* data, size_t size), {
  var s = Module.qxStore, tx = s.tx;
  s.tx = null;
  if (!tx) return 0;
  try {
    tx.objectStore('files').put(HEAPU8.slice(data, data + size), s.name);
    if (tx.commit) tx.commit();
  } catch (e) {
    try { tx.abort(); } catch (e2) { /* it has ended */ }
    return 0;
  }
  return await new Promise(function (resolve) {
    tx.oncomplete = function () { resolve(1); };
    tx.onabort = function () { resolve(0); };
  });
});

// Ends an update that writes nothing.
EM_JS(void, qx_storage_end, (), { Module.qxStore.tx = null; });
// clang-format on

namespace {

std::optional<std::string> Take(int size, unsigned char* bytes) {
  if (size < 0) return std::nullopt;
  std::string text(reinterpret_cast<const char*>(bytes), static_cast<std::size_t>(size));
  std::free(bytes);
  return text;
}

class BrowserStore : public IniTextStore {
 public:
  std::optional<std::string> Read(const std::string& name) override {
    unsigned char* bytes = nullptr;
    return Take(qx_storage_read(name.c_str(), &bytes), bytes);
  }

  bool Update(const std::string& name, const std::function<bool(std::optional<std::string>&)>& edit) override {
    unsigned char* bytes = nullptr;
    const int size = qx_storage_begin(name.c_str(), &bytes);
    if (size == -2) return false;
    struct End {
      bool open = true;
      ~End() {
        if (open) qx_storage_end();
      }
    } end;
    std::optional<std::string> text = Take(size, bytes);
    if (!edit(text) || !text) return true;
    end.open = false;
    return qx_storage_commit(reinterpret_cast<const unsigned char*>(text->data()), text->size()) != 0;
  }
};

}  // namespace

void UseBrowserStorage() {
  qx_storage_init();
  static BrowserStore store;
  SetIniTextStore(&store);
}
