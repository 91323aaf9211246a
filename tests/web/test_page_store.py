#!/usr/bin/python3
"""The page's settings file and letters in Chromium headless: stored texts
of any bytes kept over a save, the store exact across two tabs of a plain
http:// origin, a wait for a held store that ends with the refusal box,
names beyond Latin-1 drawn as the desktop draws them and upper-cased as it
does.

    test_page_store.py SITE REFERENCE_TOOL OUTPUT_FOLDER

as test_web.py, whose page driver it uses.
"""
import json
import os
import sys
import time

import test_web as tw
from test_web import check, Page

# The names of the desktop's frame names.ppm (tests/e2e/web_frames.cpp).
NAMES = '[Beste]\nb1=001 \u00dftra\u00dfe\nb2=000 \u0141ukasz\u0159\u011f\u0418\u0432\u0430\u043d\n'
HOST = 'quorlx.test'  # mapped to the loopback address: a plain http:// origin, no secure context

# This player's options, the speed given.
OPTIONS = '[Spieler]\nlaut=1\nhund=0\nviel=0\nohne=0\nschnell=%d\n'


def saved_once(page):
    """Switches the speed once (Schnell -> Langsam) and confirms."""
    tw.switch_speed(page)
    page.click(*tw.OPTIONS_OK)
    page.settle()


def test_texts_kept(server, out):
    """Stored texts holding a NUL or a lone surrogate: the page reads every
    line (it starts at Schnell, so one switch makes Langsam) and a save of
    the options keeps every other line, a lone surrogate replaced by U+FFFD.
    The texts come from localStorage, where earlier visits kept them, or as
    bytes from the store itself."""
    def text(inside, speed):
        return ('[Andere]\nname=A%sB\nweiter=1\n' % inside) + OPTIONS % speed + '[Beste]\nb1=005 Zed\n'
    cases = [
        ('a NUL, from localStorage', 'local', '\x00', '\x00'),
        ('a lone surrogate, from localStorage', 'local', '\ud800', '\ufffd'),
        ('a NUL, stored as bytes', 'bytes', '\x00', '\x00'),
    ]
    for what, where, inside, kept in cases:
        seed = ("if (localStorage.getItem('QuorlX.mrk') === null) localStorage.setItem('QuorlX.mrk', %s);"
                % json.dumps(text(inside, 2))) if where == 'local' else ''
        page = Page(server.url, out, before=seed)
        try:
            if where == 'bytes':
                tw.store_bytes(page, text(inside, 2).encode())
                page.load(reload=True)
            saved_once(page)
            got = tw.stored_bytes(page)
            check(got == text(kept, 0).encode(), 'a text with %s keeps every other line over a save: %r' % (what, got))
        finally:
            page.close()


HOLD = """
// Holds the store as a tab in the middle of its update does: a read-write
// transaction kept open by reads, for arguments[0] ms; then appends the
// section of arguments[1] (when given) and ends it.
const ms = arguments[0], section = arguments[1];
window.__held = false;
window.__done = false;
window.__until = Date.now() + ms;  // when the hold ends, by the wall clock
const req = indexedDB.open('quorlx');
req.onsuccess = () => {
  const db = req.result;
  const tx = db.transaction('files', 'readwrite');
  const files = tx.objectStore('files');
  const end = performance.now() + ms;
  let text = null;
  const again = () => {
    const get = files.get('QuorlX.mrk');
    get.onsuccess = () => {
      window.__held = true;
      if (text === null) text = new Uint8Array(get.result || []);
      if (performance.now() < end) { again(); return; }
      if (section) {
        const add = new TextEncoder().encode(section);
        const all = new Uint8Array(text.length + add.length);
        all.set(text);
        all.set(add, text.length);
        files.put(all, 'QuorlX.mrk');
      }
    };
  };
  again();
  tx.oncomplete = tx.onabort = () => { db.close(); window.__done = true; };
};"""


def second_tab(page):
    """A second window of the same browser on the same page."""
    d = page.d
    first = d.current_window_handle
    d.switch_to.new_window('window')
    other = Page.__new__(Page)
    other.d, other.out, other.url, other.before = d, page.out, page.url, ''
    other.watch()
    other.load()
    return first, d.current_window_handle, other


def test_two_tabs(server, out):
    """Two tabs of a plain http:// origin (no secure context, no Web Locks):
    20 times one saves its options while the other is amid an update of
    its own that adds a section; every section and every option is kept."""
    url = 'http://%s:%d/' % (HOST, server.port)
    page = Page(url, out, flags=['--host-resolver-rules=MAP %s 127.0.0.1' % HOST])
    try:
        check(page.js("return !window.isSecureContext && !navigator.locks"),
              'the test origin %s is no secure context and has no Web Locks' % url)
        saved_once(page)  # the store holds a text
        first, tab, other = second_tab(page)
        d = page.d
        lost = []
        speed = 1
        for i in range(20):
            d.switch_to.window(tab)
            tw.switch_speed(other)
            speed = (speed + 1) % 3
            d.switch_to.window(first)
            page.js(HOLD, 1500, '[T%d]\nk=1\n' % i)
            page.wait_for(lambda: page.js("return window.__held"), 5, 'the other tab\'s update')
            until = page.js("return window.__until") / 1000
            d.switch_to.window(tab)
            if time.time() + 0.3 > until:
                lost.append((i, 'the save came too late to meet the other update', ''))
            other.click(*tw.OPTIONS_OK)  # saves while the other tab is amid its update
            other.settle()
            d.switch_to.window(first)
            page.wait_for(lambda: page.js("return window.__done"), 5, 'the other tab\'s update to end')
            text = tw.stored_text(page)
            missing = [k for k in range(i + 1) if '[T%d]' % k not in text]
            if missing or 'schnell=%d' % speed not in text or text.count('[Spieler]') != 1:
                lost.append((i, missing, text))
        check(not lost, 'two tabs saving at once lose nothing in 20 trials (%d lost: %r)' %
              (len(lost), lost[:2]))
    finally:
        page.close()


def test_held_store(server, out):
    """A frozen tab that holds the store: the other tab's save gives up
    after about 3 s with the refusal box, as the desktop does."""
    page = Page(server.url, out)
    try:
        saved_once(page)
        first, tab, other = second_tab(page)
        d = page.d
        d.switch_to.window(first)
        page.js(HOLD, 60000, '')
        page.wait_for(lambda: page.js("return window.__held"), 5, 'the store held')
        d.execute_cdp_cmd('Page.setWebLifecycleState', {'state': 'frozen'})
        d.switch_to.window(tab)
        tw.switch_speed(other)
        other.click(*tw.OPTIONS_OK)
        t0 = time.time()
        text = other.wait_for(lambda: tw.message_shown(other), 6, 'the refusal box')
        waited = time.time() - t0
        other.screenshot('store-held')
        check('kann nicht geschrieben werden' in text and 2.5 <= waited <= 4,
              'a save waiting for a frozen tab\'s store shows the refusal box after about 3 s (%.1f s): %r'
              % (waited, text))
    finally:
        page.close()


def test_names_drawn(server, out, ref):
    """Names beyond Latin-1 on the best list are drawn as the desktop draws
    them."""
    page = Page(server.url, out)
    try:
        tw.store_bytes(page, NAMES.encode())
        page.load(reload=True)
        page.click(*tw.LIST)
        page.settle()
        page.screenshot('names')
        check(page.equals(os.path.join(ref, 'names.ppm'), 'names'),
              'the names "\u0141ukasz\u0159\u011f\u0418\u0432\u0430\u043d" and "\u00dftra\u00dfe" '
              'are drawn as on the desktop')
    finally:
        page.close()


def one_point(page):
    """A game of one point, the first field pressed, then a wrong one; it
    ends on the name entry of rank 1 of an empty list."""
    since, base = tw.start_game(page)
    field = tw.computer_turn(page, since, base, 1)[0][2]
    tw.press_lit(page, field, base)
    onsets = tw.computer_turn(page, page.frame_count(), base, 2)
    tw.press(page, (onsets[0][2] + 1) % 4)
    page.settle(quiet=3.0, seconds=30)  # LEIDER and FALSCH stand 2.4 s


def test_name_upper_case(server, out):
    """A name typed "ßtraße" is stored as typed: ß is its own upper case,
    as on the desktop."""
    page = Page(server.url, out)
    try:
        one_point(page)
        for c in '\u00dftra\u00dfe':  # typed as a German keyboard types them
            page.d.execute_cdp_cmd('Input.dispatchKeyEvent', {'type': 'keyDown', 'key': c, 'text': c})
            page.d.execute_cdp_cmd('Input.dispatchKeyEvent', {'type': 'keyUp', 'key': c})
        page.keys(tw.Keys.ENTER)
        page.settle()
        text = tw.stored_text(page)
        check('b1=001 \u00dftra\u00dfe\n' in text, 'a name typed "\u00dftra\u00dfe" is stored as typed: %r' % text)
    finally:
        page.close()


def test_name_kept_over_reload(server, out):
    """A name confirmed and the page reloaded 40 ms later is kept, as the
    desktop keeps it when closed at once."""
    page = Page(server.url, out)
    try:
        one_point(page)
        page.keys('Eilig')
        page.js("""window.__reloading = true;
            document.addEventListener('keydown', (e) => {
              if (e.key === 'Enter') setTimeout(() => location.reload(), 40);
            }, true);""")
        page.keys(tw.Keys.ENTER)
        page.wait_for(lambda: not page.js("return window.__reloading"), 10, 'the reload')
        page.load(reload=False)
        text = tw.stored_text(page)
        check('b1=001 Eilig\n' in text, 'a name confirmed 40 ms before a reload is kept: %r' % text)
    finally:
        page.close()


def main():
    site, tool, out = sys.argv[1:4]
    ref = tw.reference_frames(tool, out)
    server = tw.Server(site)
    try:
        test_texts_kept(server, out)
        test_two_tabs(server, out)
        test_held_store(server, out)
        test_names_drawn(server, out, ref)
        test_name_upper_case(server, out)
        test_name_kept_over_reload(server, out)
    finally:
        server.stop()
    return tw.summary()


if __name__ == '__main__':
    sys.exit(main())
