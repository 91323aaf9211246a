// The page's service worker: keeps one build of the site for play without
// a connection and takes a new build as one unit.
//
// The web build writes BUILD and FILES into the copy in site/
// (cmake/QuorlxServiceWorker.cmake): FILES holds the SHA-256 of every file
// of the site, BUILD is made from them and from this worker's own code, so
// a new build is a new worker.
// - Installing fetches every file, checks it against its hash and keeps
//   them all in the cache of this build; a file of another build (a stale
//   copy, a server halfway through an update) fails the install, and the
//   page keeps the build it has.
// - The page's files come from that cache (from the network only when the
//   browser has dropped it): index.html, the script and the wasm always of
//   the same build. A start that finds files of the build missing from the
//   cache (the browser evicts caches when storage runs short) fetches them
//   again, checks them and keeps them, so the next start plays offline.
// - A new build installs in the background and waits; the next start of
//   the page with no other tab of it open lets it take over, and the start
//   begins again with it: at once when no tab of the page is open at all,
//   else once the starting page is the one tab left (it asks, index.html).
//   It then deletes the caches of older builds.
// The game's own storage is no business of this worker.
'use strict';

const BUILD = '@QUORLX_BUILD@';
const FILES = @QUORLX_FILES@;
const SCOPE = new URL('./', self.location).href;
// Caches belong to the origin, which may serve other sites: the name
// holds the site's folder too.
const PREFIX = 'quorlx ' + SCOPE + ' ';
const CACHE = PREFIX + BUILD;

async function sha256(buffer) {
  const d = new Uint8Array(await crypto.subtle.digest('SHA-256', buffer));
  return Array.from(d, (b) => b.toString(16).padStart(2, '0')).join('');
}

// A file as the server has it: the browser's HTTP cache only after the
// server has confirmed its copy, then fetched anew if that is still not
// this build's.
async function fetchFile(name) {
  for (const mode of ['no-cache', 'reload']) {
    const response = await fetch(new Request(SCOPE + name, { cache: mode }));
    if (response.ok && (await sha256(await response.clone().arrayBuffer())) === FILES[name]) return response;
  }
  throw new Error(name + ' is not the file of build ' + BUILD);
}

self.addEventListener('install', (event) => {
  event.waitUntil((async () => {
    const names = Object.keys(FILES);
    const responses = await Promise.all(names.map(fetchFile));
    try {
      const cache = await caches.open(CACHE);
      await Promise.all(names.map((name, i) => cache.put(SCOPE + name, responses[i])));
    } catch (e) {
      await caches.delete(CACHE);
      throw e;
    }
  })());
});

// The files of this build that the cache has lost, fetched, checked and
// kept again. A file the server no longer has as this build's stays
// missing: a newer build is on its way.
async function keepWhole() {
  const cache = await caches.open(CACHE);
  await Promise.all(Object.keys(FILES).map(async (name) => {
    if (await cache.match(SCOPE + name)) return;
    try {
      await cache.put(SCOPE + name, await fetchFile(name));
    } catch (e) { /* fetched at the next start */ }
  }));
}

self.addEventListener('activate', (event) => {
  event.waitUntil((async () => {
    for (const name of await caches.keys())
      if (name.startsWith(PREFIX) && name !== CACHE) await caches.delete(name);
  })());
});

// The documents of the page that said they are leaving (closed, reloaded
// or navigated away): the browser may list them a while longer. Only in
// memory: a worker that was stopped meanwhile finds them gone anyway.
const leaving = new Set();

// The ids of the tabs of the page open now (controlled or not), the
// starting one among them once its document runs.
async function tabs() {
  const all = (await self.clients.matchAll({ type: 'window', includeUncontrolled: true }))
    .filter((c) => c.url.startsWith(SCOPE));
  const listed = new Set(all.map((c) => c.id));
  for (const id of leaving) if (!listed.has(id)) leaving.delete(id);
  return all.map((c) => c.id).filter((id) => !leaving.has(id));
}

self.addEventListener('message', (event) => {
  if (event.data === 'take over') self.skipWaiting();
  // A document leaving, or coming back from the browser's back-forward cache.
  if (event.data === 'leaving' && event.source) leaving.add(event.source.id);
  if (event.data === 'back' && event.source) leaving.delete(event.source.id);
  // A page has started: when it is the only tab of the page, a waiting
  // build takes over (the page starts again when it does). A new build
  // may still be installing (fetching and checking its files): it is
  // waited for up to ten seconds, while the starting page is the one tab.
  // Only a start hands over: once another tab is open, or the page that
  // started has left, the tabs play on with their build.
  if (event.data === 'started' && event.source) {
    const starter = event.source.id;
    event.waitUntil((async () => {
      const reg = self.registration;
      for (let i = 0; i < 100 && (reg.waiting || reg.installing); ++i) {
        const open = await tabs();
        if (open.length !== 1 || open[0] !== starter) return;
        if (reg.waiting) {
          reg.waiting.postMessage('take over');
          return;
        }
        await new Promise((resolve) => setTimeout(resolve, 100));
      }
    })());
  }
});

// The file of the site a request asks for, or null: the site's folder
// itself is its index.html.
function fileOf(request) {
  if (request.method !== 'GET' || !request.url.startsWith(SCOPE)) return null;
  let name = request.url.slice(SCOPE.length).replace(/[?#].*$/, '');
  if (name === '' && request.mode === 'navigate') name = 'index.html';
  return Object.prototype.hasOwnProperty.call(FILES, name) ? name : null;
}

async function answer(request, name) {
  if (request.mode === 'navigate' && self.registration.waiting && (await tabs()).length === 0) {
    // A start with a newer build waiting and no tab of the page open: the
    // newer build takes over, and the start begins again. (A tab that
    // starts anew is still open here: its page asks once it runs.)
    self.registration.waiting.postMessage('take over');
    return new Response('', { headers: { Refresh: '0' } });
  }
  const kept = await caches.match(SCOPE + name, { cacheName: CACHE });
  return kept || fetch(request);
}

self.addEventListener('fetch', (event) => {
  const name = fileOf(event.request);
  if (name === null) return;
  event.respondWith(answer(event.request, name));
  if (event.request.mode === 'navigate') event.waitUntil(keepWhole());
});
