#!/usr/bin/python3
"""The page in the three engines a player has: Chromium, Firefox ESR and
WebKitGTK (Safari's engine), side by side, each with one browser.

    test_engines.py SITE REFERENCE_TOOL OUTPUT_FOLDER [ENGINE...]

In each engine: the first frame equals the desktop's idle frame; the
first game after the first load by clicks and a game by keys, the
countdown and the lit fields on time; presses and taps with no move
before them at Start and at every field; a name composed by an input
method as a phone's keyboard composes it; the options and the names kept
over a reload; two tabs saving at once; an IndexedDB cleared alone stays
clear; the German message for a missing quorlx.wasm; offline play, also
after the browser dropped the cache; a waiting build and a second tab.

The engines share one server (the site with watch.js in its page, see
engines.watched_site); the offline and update checks have servers of
their own. Screenshots land in OUTPUT_FOLDER/ENGINE.
"""
import os
import re
import shutil
import signal
import subprocess
import sys
import tempfile
import threading
import time

from selenium.webdriver.common.actions import interaction

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import engines  # noqa: E402
import test_page_store as store  # noqa: E402
import test_pwa as pwa  # noqa: E402
import test_web as tw  # noqa: E402
from test_web import check  # noqa: E402

MOUSE, TOUCH = interaction.POINTER_MOUSE, interaction.POINTER_TOUCH
ENGINES = ('chromium', 'firefox', 'webkit')
ENGINE_SECONDS = 360
FAILURE_COLOUR = b'\xff\xff\xaa'  # LEIDER and FALSCH
OK_NAME = tw.LIST_OK  # the OK below the name entry (ok2)
# Three browsers play side by side here: more room than test_web's alone
# (Firefox's timers came 15 ms late now and then under that load), far
# below the tenth of a second a late first countdown cost.
TOLERANCE_MS = 20


MOUSE_KIND = interaction.POINTER_MOUSE


class ChromiumTab(tw.Page):
    """test_web's Chromium tab; a second tab is a window of its browser,
    the driver turned to a tab before each thing done in it."""
    second = False

    def focus(self):
        if getattr(self, 'handle', None) and self.d.current_window_handle != self.handle:
            self.d.switch_to.window(self.handle)

    def load(self, reload=False):
        self.handle = getattr(self, 'handle', None) or self.d.current_window_handle
        self.focus()
        super().load(reload)

    def js(self, script, *args):
        self.focus()
        return super().js(script, *args)

    def js_async(self, script, *args):
        self.focus()
        return super().js_async(script, *args)

    def click(self, x, y, kind=MOUSE_KIND):
        self.focus()
        super().click(x, y, kind)

    def keys(self, text):
        self.focus()
        super().keys(text)

    def close(self):
        if not self.second:
            return super().close()
        self.focus()
        self.d.close()
        self.d.switch_to.window(self.d.window_handles[0])

    def press_in_place(self):
        a = tw.ActionBuilder(self.d)
        a.pointer_action.pointer_down().pointer_up()
        a.perform()

    def move(self, x, y):
        a = tw.ActionBuilder(self.d)
        a.pointer_action.move_to(self.canvas, *self.point(x, y))
        a.perform()


class Chromium:
    def __init__(self):
        self.first = None

    def watch(self, source):
        pass  # the served page carries watch.js

    def tab(self, url, out, first=False):
        if first:
            self.first = ChromiumTab(url, out)
            return self.first
        d = self.first.d
        d.switch_to.new_window('tab')
        t = ChromiumTab.__new__(ChromiumTab)
        t.d, t.out, t.url, t.before, t.handle, t.second = d, out, url, '', d.current_window_handle, True
        t.load()
        return t

    def close(self):
        self.first.close()


def browser(engine):
    return {'chromium': Chromium, 'firefox': engines.Firefox, 'webkit': engines.WebKit}[engine]()


def press_at(page, x, y, kind):
    """A press and release at picture pixel (x, y), with no move before
    it: the pointer events as a browser sends them for a resting mouse or
    a finger that touches."""
    page.js("""
        const [x, y, kind] = arguments;
        const c = document.getElementById('game'), r = c.getBoundingClientRect();
        const at = { clientX: r.left + (x + 0.5) * r.width / 500, clientY: r.top + (y + 0.5) * r.height / 388,
                     bubbles: true, cancelable: true, composed: true, pointerType: kind, isPrimary: true,
                     pointerId: kind === 'mouse' ? 1 : 7, button: 0 };
        c.dispatchEvent(new PointerEvent('pointerdown', Object.assign({ buttons: 1 }, at)));
        c.dispatchEvent(new PointerEvent('pointerup', Object.assign({ buttons: 0 }, at)));""", x, y, kind)


def failure_shown(page):
    px = page.pixels()
    return sum(1 for i in range(0, len(px), 3) if px[i:i + 3] == FAILURE_COLOUR) > 800


def countdown_checks(page, where, since, base, onsets, t0):
    """The countdown from the start (t0): "ACHTUNG" 333 ms after it, gone
    1000 ms later, the first field lit 620 ms after that, 325 ms long."""
    changes = [f['t'] - t0 for f in page.frames(since)]
    for w in (tw.COUNTDOWN[0], tw.COUNTDOWN[0] + tw.COUNTDOWN[1]):
        near = min(changes, key=lambda c: abs(c - w))
        check(abs(near - w) <= TOLERANCE_MS, '%s: the countdown changes at %d ms (%.1f ms)' % (where, w, near))
    lit_at = onsets[0][0] - t0
    want = sum(tw.COUNTDOWN)
    check(abs(lit_at - want) <= TOLERANCE_MS, '%s: the first field lights %d ms after the start (%.1f ms)'
          % (where, want, lit_at))
    lit = onsets[0][1] - onsets[0][0]
    check(abs(lit - tw.LIT) <= TOLERANCE_MS, '%s: it is lit %d ms (%.1f ms)' % (where, tw.LIT, lit))


def start_time(page, since, base, kind):
    """The time of the input that started the game: the release of the
    press on Start, or Enter."""
    board_at = next(f['t'] for f in page.frames(since) if f['m'] == base)
    return max(i['t'] for i in page.js("return window.__inputs") if i['type'] == kind and i['t'] <= board_at)


def play_levels(page, since, base, levels, by_key=False):
    """Plays `levels` levels right; returns the computer's onsets of the last."""
    onsets = None
    for level in range(1, levels + 1):
        onsets = tw.computer_turn(page, since, base, level)
        for o in onsets:
            if by_key:
                n = page.frame_count()
                page.keys(str(o[2] + 1))
                page.wait_for(lambda: tw.lit_onsets(page.frames(n), base, False), 5, 'the field of the key')
            else:
                tw.press_lit(page, o[2], base)
        since = page.frame_count()
    return onsets, since


def test_games(page, where):
    """The first game after the first load, by clicks: the countdown and
    the lit times, two levels, then a wrong press, which opens the name
    entry. Returns for the composition checks; a game by keys follows
    them (test_game_by_keys)."""
    since, base = tw.start_game(page)
    t0 = start_time(page, since, base, 'pointerup')
    onsets, _ = play_levels(page, since, base, 1)
    countdown_checks(page, where + ', the first game by clicks', since, base, onsets, t0)
    onsets = tw.computer_turn(page, page.frame_count(), base, 2)
    for o in onsets:
        tw.press_lit(page, o[2], base)
    since = page.frame_count()
    onsets = tw.computer_turn(page, since, base, 3)
    for a, b in zip(onsets, onsets[1:]):
        lit, gap = a[1] - a[0], b[0] - a[1]
        check(abs(lit - tw.LIT) <= TOLERANCE_MS and abs(gap - tw.GAP) <= TOLERANCE_MS,
              '%s: the computer\'s field is lit %d ms, then dark %d ms (%.1f, %.1f)' % (where, tw.LIT, tw.GAP, lit, gap))
    tw.press(page, (onsets[0][2] + 1) % 4)
    check(bool(page.wait_for(lambda: failure_shown(page), 10, 'LEIDER / FALSCH')),
          '%s: a wrong press shows LEIDER and FALSCH' % where)
    page.settle(quiet=3.0, seconds=30)


def game_by_keys(page, where):
    """A game by keys: Enter starts it, on time; the digit keys press the
    fields; a wrong key ends it on the name entry."""
    since, base = tw.start_game(page, by_key=True)
    t0 = start_time(page, since, base, 'keydown')
    onsets, after = play_levels(page, since, base, 1, by_key=True)
    countdown_checks(page, where + ', a game by keys', since, base, onsets, t0)
    onsets = tw.computer_turn(page, after, base, 2)
    page.keys(str((onsets[0][2] + 1) % 4 + 1))
    page.wait_for(lambda: failure_shown(page), 10, 'LEIDER / FALSCH')
    page.settle(quiet=3.0, seconds=30)


# An input method composing in the page's text input, event by event in
# the order browsers send them: each step the whole composition so far
# (after what was committed before), then optionally its end.
COMPOSE = """
const [steps, end] = arguments;
const input = document.getElementById('text-input');
const before = input.value;
input.dispatchEvent(new CompositionEvent('compositionstart', { data: '' }));
for (const s of steps) {
  input.dispatchEvent(new CompositionEvent('compositionupdate', { data: s }));
  input.value = before + s;
  input.dispatchEvent(new InputEvent('input', { isComposing: true, inputType: 'insertCompositionText', data: s }));
}
if (end) {
  input.dispatchEvent(new CompositionEvent('compositionend', { data: steps[steps.length - 1] }));
  input.dispatchEvent(new InputEvent('input', { isComposing: false, inputType: 'insertCompositionText' }));
}"""


def compose(page, steps, end=False):
    if isinstance(page, ChromiumTab):
        # Chromium's own input method events, from its DevTools protocol.
        for s in steps:
            page.d.execute_cdp_cmd('Input.imeSetComposition', {'text': s, 'selectionStart': len(s),
                                                               'selectionEnd': len(s)})
        if end:
            page.d.execute_cdp_cmd('Input.insertText', {'text': steps[-1]})
    else:
        page.js(COMPOSE, steps, end)
    page.settle()


def late_end(page, text):
    """What a browser may still send once the player has gone on: the end of
    a composition the page had taken."""
    if isinstance(page, ChromiumTab):
        page.d.execute_cdp_cmd('Input.insertText', {'text': text})
    else:
        page.js("""const input = document.getElementById('text-input');
            input.dispatchEvent(new CompositionEvent('compositionend', { data: arguments[0] }));""", text)


def composing_enter(page):
    """Enter pressed while the word composes: a key the input method sees."""
    if isinstance(page, ChromiumTab):
        for t in ('keyDown', 'keyUp'):
            page.d.execute_cdp_cmd('Input.dispatchKeyEvent', {'type': t, 'key': 'Enter', 'code': 'Enter',
                                                              'windowsVirtualKeyCode': 229})
    else:
        page.js("""for (const type of ['keydown', 'keyup'])
            document.getElementById('text-input').dispatchEvent(new KeyboardEvent(type, {
              key: 'Enter', code: 'Enter', keyCode: 229, isComposing: true, bubbles: true, cancelable: true }));""")


def test_composition(page, where, case):
    """One name entry, its name given by an input method: the field shows
    the word as it composes; ok or Enter store what the field shows."""
    empty = page.pixels()
    name, steps, committed, finish = case
    if committed:
        compose(page, [committed[:i] for i in range(1, len(committed) + 1)], end=True)
    compose(page, steps)
    shows = page.pixels() != empty
    page.screenshot('%s-composing-%s' % (where, name))
    before = tw.stored_text(page)
    if finish == 'ok':
        page.click(*OK_NAME)
    else:
        composing_enter(page)
    page.settle()
    late_end(page, steps[-1])
    page.settle()
    text = tw.stored_text(page)
    check(shows and text != before and ('b1=001 %s\n' % name in text or ' %s\n' % name in text),
          '%s: %s: the field shows the word as it composes, %s stores %r: %r' %
          (where, name, finish, name, text))
    return text


COMPOSITIONS = [
    # stored name, the composition's steps, what was committed before, how it ends
    ('Anna', ['A', 'An', 'Ann', 'Anna'], '', 'ok'),
    ('Anna Maria', ['M', 'Ma', 'Mar', 'Mari', 'Maria'], 'Anna ', 'ok'),
    # A leading blank and "*" refused, the first letter upper-cased, 15 characters at most.
    ('Karl-heinz-frie', [' *karl-heinz-friedrich'[:i] for i in range(1, 23)], '', 'Enter'),
]


def test_press_in_place(page, where):
    """Presses with no move before them, by a resting mouse and by a
    finger: at Start a game starts; at every field, in the player's
    turn, the press counts (a right one lights its field and the game
    goes on, a wrong one shows LEIDER / FALSCH). Games are played until
    every field has been pressed both ways."""
    todo = [(f, k) for k in (MOUSE, TOUCH) for f in range(4)]
    starts, counted = [], []
    while (todo or len(starts) < 2) and len(starts) < 8:
        kind = TOUCH if len(starts) == 1 else MOUSE
        idle = page.frames()[-1]['m']
        n = page.frame_count()
        press_at(page, *tw.START, kind)
        try:
            page.wait_for(lambda: any(f['m'] != idle for f in page.frames(n)), 5, 'the game\'s board')
        except TimeoutError:
            starts.append((kind, False))
            break
        starts.append((kind, True))
        base = next(f['m'] for f in page.frames(n) if f['m'] != idle)
        since, level, over = n, 1, False
        while not over:
            seq = [o[2] for o in tw.computer_turn(page, since, base, level)]
            for right in seq:
                mine = next((t for t in todo if t[0] == right), None) or (todo[0] if todo else None)
                m = page.frame_count()
                if mine is None:
                    tw.press(page, (right + 1) % 4)  # all pressed: a wrong press ends the game
                    over = True
                    break
                todo.remove(mine)
                field, k = mine
                press_at(page, *tw.MIDDLES[field], k)
                if field == right:
                    try:
                        lit = page.wait_for(lambda: tw.lit_onsets(page.frames(m), base, False), 3, 'a lit field')
                        counted.append((field, k, lit[0][2] == field))
                        continue
                    except TimeoutError:
                        counted.append((field, k, False))
                else:
                    try:
                        counted.append((field, k, bool(page.wait_for(lambda: failure_shown(page), 5, 'FALSCH'))))
                    except TimeoutError:
                        counted.append((field, k, False))
                over = True
                break
            level += 1
            since = page.frame_count()
        # The best list opens after every game: with the name entry when
        # the score has a rank.
        page.settle(quiet=3.0, seconds=30)
        if name_entry_open(page):
            page.keys('Test' + engines.ENTER)
        else:
            page.click(*tw.LIST_OK)
        page.settle()
    check(len(starts) >= 2 and all(ok for _, ok in starts),
          '%s: a click and a tap at Start with no move before them start a game: %r' % (where, starts))
    check(not todo and all(ok for _, _, ok in counted),
          '%s: a click and a tap at every field with no move before them count: %r (not pressed: %r)'
          % (where, counted, todo))


def name_entry_open(page):
    return page.js("return !document.getElementById('text-input').hidden")


def test_real_resting_mouse(page, where):
    """The mouse resting on Start while the page reloads under it: a press
    there, without a move, starts a game; Escape stops it."""
    page.move(*tw.START)
    page.load(reload=True)
    idle = page.frames()[-1]['m']
    n = page.frame_count()
    page.press_in_place()
    try:
        page.wait_for(lambda: any(f['m'] != idle for f in page.frames(n)), 5, 'the game\'s board')
        started = True
    except TimeoutError:
        started = False
    check(started, '%s: after a reload under the resting mouse, a press on Start starts a game' % where)
    page.load(reload=True)


def test_kept_over_reload(page, where, ref):
    """The options and the names are kept over a reload."""
    tw.switch_speed(page)
    page.click(*tw.OPTIONS_OK)
    page.settle()
    before = page.pixels()
    page.load(reload=True)
    check(page.pixels() == before and before != tw.read_ppm(os.path.join(ref, 'idle.ppm'))[2],
          '%s: a changed option is kept over a reload' % where)
    page.click(*tw.LIST)
    page.settle()
    page.screenshot(where + '-list')
    text = tw.stored_text(page)
    check(re.search(r'^b\d+=\d{3} Tester$', text, re.M) and
          page.pixels() != tw.read_ppm(os.path.join(ref, 'list.ppm'))[2],
          '%s: after a reload the best list shows the stored name' % where)
    page.click(*tw.LIST_OK)
    page.settle()


def test_two_tabs(b, page, where, url, out):
    """Two tabs saving at once: while one holds the store amid an update of
    its own, the other saves its options; both are kept, 3 times."""
    other = b.tab(url, out)
    best = re.search(r'\[Beste\][^\[]*', tw.stored_text(page))
    lost = []
    try:
        for i in range(3):
            tw.switch_speed(other)
            page.js(store.HOLD, 1000, '[T%d]\nk=1\n' % i)
            page.wait_for(lambda: page.js("return window.__held"), 5, 'the other tab\'s update')
            other.click(*tw.OPTIONS_OK)
            other.settle()
            page.wait_for(lambda: page.js("return window.__done"), 5, 'the update to end')
            text = tw.stored_text(page)
            if any('[T%d]' % k not in text for k in range(i + 1)) or text.count('[Spieler]') != 1 or \
                    best and best.group(0) not in text:
                lost.append((i, text))
    finally:
        other.close()
    check(not lost, '%s: two tabs saving at once lose nothing: %r' % (where, lost[:1]))


def test_cleared_store(page, where):
    """A text that an earlier visit kept in localStorage is carried into a
    new database once: the database cleared alone, the next save holds
    no earlier list."""
    old = '[Beste]\nb1=050 Fr\u00fcher\n'
    page.js_async("""const done = arguments[arguments.length - 1];
        const r = indexedDB.deleteDatabase('quorlx'); r.onsuccess = r.onerror = r.onblocked = () => done(true);""")
    page.js("localStorage.setItem('QuorlX.mrk', arguments[0])", old)
    page.load(reload=True)
    carried = 'Fr\u00fcher' in tw.stored_text(page)
    page.js_async("""const done = arguments[arguments.length - 1];
        const r = indexedDB.deleteDatabase('quorlx'); r.onsuccess = r.onerror = r.onblocked = () => done(true);""")
    page.load(reload=True)
    tw.switch_speed(page)
    page.click(*tw.OPTIONS_OK)
    page.settle()
    text = tw.stored_text(page)
    check(carried and 'Fr\u00fcher' not in text and '[Spieler]' in text,
          '%s: the earlier text is carried over once; cleared, the store starts empty: %r' % (where, text))


def test_missing_wasm(b, page, where, url, out):
    """quorlx.wasm missing on the server: the page says so in German."""
    page.url = url + 'ohne-wasm/'
    page.load(wait_frame=False) if not isinstance(page, ChromiumTab) else page.d.get(page.url)
    text = page.wait_for(lambda: page.js("const t = document.getElementById('loading-text').textContent;"
                                          "return t.indexOf('nicht starten') >= 0 && t;"), 20, 'the reason')
    page.screenshot(where + '-missing-wasm')
    check('quorlx.wasm fehlt auf dem Server' in text, '%s: a missing quorlx.wasm: the page says %r' % (where, text))


def load_any(page, url=None):
    """A load of the tab that waits for the game's first frame; a start
    that begins again meanwhile (a newer build taking over) is followed."""
    if url:
        page.url = url
    if isinstance(page, ChromiumTab):
        page.d.get(page.url) if url else page.d.refresh()
    else:
        page.load(reload=url is None, wait_frame=False)
    pwa.wait_started(page)
    if isinstance(page, ChromiumTab):
        page.canvas = page.d.find_element(tw.By.ID, 'game')


def cache_whole(page):
    """Whether the worker's cache holds the page's three main files."""
    return page.js_async("""const done = arguments[arguments.length - 1];
        Promise.all(['index.html', 'quorlx.js', 'quorlx.wasm'].map((n) => caches.match(new URL(n, location.href).href)))
          .then((r) => done(r.every((x) => !!x)), () => done(false));""")


def game_starts(page):
    since, base = tw.start_game(page)
    return len(tw.computer_turn(page, since, base, 1)) == 1


def test_offline(page, where, site, ref):
    """Offline start after one visit; the cache deleted (as a browser does
    when storage runs short), one visit online, then offline again: the
    game starts."""
    server = tw.Server(site)
    try:
        load_any(page, server.url)
        pwa.worker_ready(page)
        page.wait_for(lambda: cache_whole(page), 30, 'the cache')
        server.stop()
        load_any(page)
        check(page.equals(os.path.join(ref, 'idle.ppm'), where + '-offline') and game_starts(page),
              '%s: offline, the page shows the desktop\'s idle frame and a game starts' % where)
        page.screenshot(where + '-offline')
        server = tw.Server(site, server.port)
        load_any(page)
        page.js_async("""const done = arguments[arguments.length - 1];
            caches.keys().then((k) => Promise.all(k.map((n) => caches.delete(n)))).then(() => done(true));""")
        load_any(page)
        try:
            page.wait_for(lambda: cache_whole(page), 15, 'the cache filled again')
        except TimeoutError:
            pass
        server.stop()
        try:
            load_any(page)
            ok = page.equals(os.path.join(ref, 'idle.ppm'), where + '-offline-again') and game_starts(page)
        except Exception as e:
            ok = False
            print('     %s' % e)
        page.screenshot(where + '-offline-again')
        check(ok, '%s: the cache deleted, one visit online, then offline: the game starts' % where)
    finally:
        server.stop()


def test_waiting_build(b, page, where, site, out, tmp):
    """Tab 1 runs build A, build B waits: a second tab gets build A too,
    and tab 1 stays on A's worker; once tab 2 is closed, the next start of
    tab 1 runs build B whole."""
    a, bb, root = (os.path.join(tmp, where + n) for n in ('-a', '-b', '-served'))
    shutil.copytree(site, a)
    pwa.make_build_b(a, bb)
    os.makedirs(root)
    pwa.serve_build(root, a)
    marks = pwa.MARKS
    server = tw.Server(root)
    try:
        load_any(page, server.url)
        pwa.worker_ready(page)
        load_any(page)  # controlled by A's worker from here on
        pwa.asked(page)  # this start has found no newer build
        pwa.serve_build(root, bb)
        outcome = pwa.worker_outcome(page)
        other = b.tab(server.url, out)
        try:
            tab2 = other.js(marks)
            time.sleep(0.5)
            tab1 = page.js("return [!!window.__pageB, !!window.__scriptB, navigator.serviceWorker.controller &&"
                           " navigator.serviceWorker.controller.state]")
        finally:
            other.close()
        check(outcome == 'waiting' and tab2 == [False, False] and tab1 == [False, False, 'activated'],
              '%s: with build B waiting, a second tab runs build A, and tab 1 keeps A\'s worker (%s, %r, %r)'
              % (where, outcome, tab2, tab1))
        # Never while another tab is open (above); once alone, at the next
        # start (the closed tab said it was leaving).
        load_any(page)
        check(pwa.wait_build_b(page), '%s: the next start with no other tab runs build B whole' % where)
    finally:
        server.stop()


def run_engine(engine, site, url, ref, out, tmp):
    """Every check of one engine in one browser. A group that fails leaves
    the page as it may: a reload brings it back for the next group."""
    where = engine
    b = browser(engine)
    try:
        page = b.tab(url + 'quorlx/', out, first=True)

        def step(name, run):
            try:
                run()
            except Exception as e:
                check(False, '%s: %s ran to its end (%s: %s)' % (where, name, type(e).__name__, e))
                try:
                    page.url = url + 'quorlx/'
                    load_any(page, page.url)
                except Exception as e2:
                    print('     the page did not come back: %s' % e2)

        def name_entry(case):
            def run():
                try:
                    test_composition(page, where, case)
                finally:
                    if name_entry_open(page):
                        page.load(reload=True)
            return run

        def first_frame():
            check(page.equals(os.path.join(ref, 'idle.ppm'), where + '-idle'),
                  '%s: the first frame equals the desktop\'s idle frame' % where)
            page.screenshot(where + '-idle')
        step('the first frame', first_frame)
        step('the first game', lambda: test_games(page, where))
        step('a typed name', lambda: (page.keys('Tester' + engines.ENTER), page.settle()))
        # The first key after a load starts the game by keys.
        step('a game by keys', lambda: (page.load(reload=True), game_by_keys(page, where)))
        step('a composed name', name_entry(COMPOSITIONS[0]))
        for case in COMPOSITIONS[1:]:
            step('a game of one point', lambda: store.one_point(page))
            step('a composed name', name_entry(case))
        step('presses without a move', lambda: test_press_in_place(page, where))
        step('a press of the resting mouse', lambda: test_real_resting_mouse(page, where))
        step('what a reload keeps', lambda: test_kept_over_reload(page, where, ref))
        step('two tabs', lambda: test_two_tabs(b, page, where, url + 'quorlx/', out))
        step('a cleared store', lambda: test_cleared_store(page, where))
        step('a missing quorlx.wasm', lambda: test_missing_wasm(b, page, where, url, out))
        step('offline play', lambda: test_offline(page, where, site, ref))
        step('a waiting build', lambda: test_waiting_build(b, page, where, site, out, tmp))
    finally:
        b.close()


def main():
    site, tool, out = sys.argv[1:4]
    wanted = sys.argv[4:] or ENGINES
    ref = tw.reference_frames(tool, out)
    tmp = tempfile.mkdtemp(prefix='quorlx-engines-')
    try:
        # The shared server's folder: the site, and beside it the site
        # without its quorlx.wasm.
        www = os.path.join(tmp, 'www')
        watched = engines.watched_site(site, os.path.join(www, 'quorlx'), tw.ROOT)
        missing = os.path.join(www, 'ohne-wasm')
        os.makedirs(missing)
        for f in ('index.html', 'quorlx.js', 'watch.js'):
            shutil.copy(os.path.join(watched, f), missing)
        server = tw.Server(www)
        try:
            results = {}
            # Side by side where each browser has cores of its own; on a
            # small machine one after another, as a player runs one browser
            # (three at once on two cores make every timer late).
            side_by_side = len(os.sched_getaffinity(0)) >= 8

            def one(engine):
                # Each engine in a process group of its own, ended whole
                # (its browser too) should it hang.
                folder = os.path.join(out, engine)
                os.makedirs(folder, exist_ok=True)
                p = subprocess.Popen([sys.executable, __file__, '--engine', engine, watched, server.url, ref, folder,
                                      tmp], stdout=subprocess.PIPE, stderr=subprocess.STDOUT, text=True,
                                     start_new_session=True)
                try:
                    text = p.communicate(timeout=ENGINE_SECONDS)[0]
                    code = p.returncode
                except subprocess.TimeoutExpired:
                    os.killpg(p.pid, signal.SIGKILL)
                    text = p.communicate()[0] + 'FAIL %s: the checks did not end within %d s\n' % (
                        engine, ENGINE_SECONDS)
                    code = 1
                results[engine] = (code, text)
            if side_by_side:
                threads = [threading.Thread(target=one, args=(e,)) for e in wanted]
                for t in threads:
                    t.start()
                for t in threads:
                    t.join()
            else:
                for e in wanted:
                    one(e)
                    print(results[e][1], end='', flush=True)
        finally:
            server.stop()
        status = 0
        for e in wanted:
            code, text = results[e]
            if side_by_side:
                print(text, end='')
            status |= code != 0
            if code != 0:
                print('FAIL %s: exit status %d' % (e, code))
        print('%s' % ('some failed' if status else 'all passed'))
        return status
    finally:
        shutil.rmtree(tmp, ignore_errors=True)


def child():
    _, _, engine, site, url, ref, out, tmp = sys.argv
    try:
        run_engine(engine, site, url, ref, out, tmp)
    except Exception as e:
        import traceback
        traceback.print_exc()
        check(False, '%s: the checks ran to their end (%s)' % (engine, e))
    return tw.summary()


if __name__ == '__main__':
    sys.exit(child() if len(sys.argv) > 1 and sys.argv[1] == '--engine' else main())
