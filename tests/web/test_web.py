#!/usr/bin/python3
"""The web page in a real browser: Chromium headless through chromium-driver,
the page served by a local static server.

    test_web.py SITE REFERENCE_TOOL OUTPUT_FOLDER

SITE is build-web/site; REFERENCE_TOOL the native e2e_web_frames, which
writes the desktop's headless frames the page must equal pixel for pixel.
Screenshots and the page's frames on a failure land in OUTPUT_FOLDER.
"""
import base64
import os
import shutil
import socket
import subprocess
import sys
import tempfile
import time
import wave

from selenium import webdriver
from selenium.webdriver.chrome.service import Service
from selenium.webdriver.common.actions import interaction
from selenium.webdriver.common.actions.action_builder import ActionBuilder
from selenium.webdriver.common.actions.pointer_input import PointerInput
from selenium.webdriver.common.by import By
from selenium.webdriver.common.keys import Keys

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.dirname(os.path.dirname(HERE))
W, H = 500, 388
# The middles of the four fields (green, red, yellow, blue), where
# watch.js samples every frame; the keys 1 to 4 press the same fields.
MIDDLES = [(125, 135), (245, 135), (125, 265), (245, 265)]
START, OPTIONS, LIST = (306, 36), (358, 36), (393, 36)
MINIMIZE, CLOSE = (428, 36), (463, 36)
SURFACE = (470, 360)  # bare background, below the option column
SPEED_SWITCH, OPTIONS_OK, LIST_OK = (200, 239), (250, 328), (250, 342)
# Times of the "Langsam" speed and of the countdown, in ms.
COUNTDOWN = [333, 1000, 620]
LIT, GAP, PRESS_LIT = 325, 466, 175
TOLERANCE_MS = 8

failures = []


def check(ok, what):
    print(("ok   " if ok else "FAIL ") + what, flush=True)
    if not ok:
        failures.append(what)
    return ok


def ppm_rgb(data):
    """A binary PPM picture as (width, height, RGB bytes)."""
    parts = data.split(b'\n', 3)
    w, h = map(int, parts[1].split())
    return w, h, parts[3]


def read_ppm(path):
    with open(path, 'rb') as f:
        return ppm_rgb(f.read())


def write_ppm(path, rgb):
    with open(path, 'wb') as f:
        f.write(b'P6\n%d %d\n255\n' % (W, H) + rgb)


def wave_frames(name):
    with wave.open(os.path.join(ROOT, 'resources', 'wave', name)) as w:
        return w.getnframes(), w.getframerate()


def run_named(tests, only):
    """Runs each (name, run) of the tests whose name is in `only`, all when
    it is empty; one test's fault fails it, the others still run."""
    for name, run in tests:
        if not only or name in only:
            try:
                run()
            except Exception as e:  # noqa: BLE001
                check(False, '%s: %s: %s' % (name, type(e).__name__, e))


def summary():
    """The closing line of a page test, and its exit status."""
    print('%d failed' % len(failures) if failures else 'all passed')
    return 1 if failures else 0


class Server:
    """python3 -m http.server on 127.0.0.1 at a free port (or the given
    one), ended by its pid; `command(port)` names another server."""

    def __init__(self, folder, port=0, command=None):
        s = socket.socket()
        s.setsockopt(socket.SOL_SOCKET, socket.SO_REUSEADDR, 1)
        s.bind(('127.0.0.1', port))
        self.port = s.getsockname()[1]
        s.close()
        if command is None:
            command = lambda port: [sys.executable, '-m', 'http.server', '-b', '127.0.0.1', '-d', folder, str(port)]
        self.proc = subprocess.Popen(command(self.port), stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        for _ in range(100):
            try:
                socket.create_connection(('127.0.0.1', self.port), 0.1).close()
                break
            except OSError:
                time.sleep(0.05)
        self.url = 'http://127.0.0.1:%d/' % self.port

    def stop(self):
        self.proc.terminate()
        self.proc.wait()


class PageBase:
    """What the tests ask of a tab in any engine; an engine's tab brings
    js(script, *args) and js_async(script, *args) (selenium's way: the
    arguments in `arguments`, an async script ends by calling the last),
    click, keys, load, screenshot and close."""

    def wait_for(self, cond, seconds, what):
        end = time.time() + seconds
        while time.time() < end:
            v = cond()
            if v:
                return v
            time.sleep(0.02)
        raise TimeoutError('waited in vain for ' + what)

    def frames(self, since=0):
        return self.js("return window.__frames.slice(arguments[0])", since)

    def frame_count(self):
        return self.js("return window.__frames.length")

    def settle(self, quiet=0.4, seconds=15):
        """Waits until no frame has come for `quiet` seconds."""
        end = time.time() + seconds
        n = self.frame_count()
        last = time.time()
        while time.time() < end:
            time.sleep(0.05)
            m = self.frame_count()
            if m != n:
                n, last = m, time.time()
            elif time.time() - last >= quiet:
                return
        raise TimeoutError('the page did not come to rest')

    def pixels(self):
        """The canvas as RGB bytes, read from the canvas itself."""
        b64 = self.js("""
            const d = document.getElementById('game').getContext('2d').getImageData(0, 0, 500, 388).data;
            let s = '';
            for (let i = 0; i < d.length; i += 32768) s += String.fromCharCode.apply(null, d.subarray(i, i + 32768));
            return btoa(s);""")
        rgba = base64.b64decode(b64)
        return bytes(b for i, b in enumerate(rgba) if i % 4 != 3)

    def point(self, x, y):
        """Offsets from the canvas's centre (the origin of WebDriver's
        element moves) of picture pixel (x, y), in CSS pixels."""
        r = self.js("const r = document.getElementById('game').getBoundingClientRect(); return [r.width, r.height];")
        return (int((x + 0.5) * r[0] / W - r[0] / 2), int((y + 0.5) * r[1] / H - r[1] / 2))

    def shown(self, id):
        return self.js("const e = document.getElementById(arguments[0]); return !e.hidden && e.offsetWidth > 0;", id)

    def equals(self, ppm, name):
        w, h, want = read_ppm(ppm)
        got = self.pixels()
        same = (w, h) == (W, H) and got == want
        if not same:
            write_ppm(os.path.join(self.out, name + '-page.ppm'), got)
            diff = sum(1 for i in range(0, min(len(got), len(want)), 3) if got[i:i + 3] != want[i:i + 3])
            print('     %s: %d pixels differ' % (name, diff))
        return same


class Page(PageBase):
    """A tab of Chromium headless, through chromium-driver."""

    def __init__(self, url, out, scale_factor=None, size=(1100, 900), before='', flags=()):
        self.url, self.out = url, out
        self.profile = tempfile.mkdtemp(prefix='quorlx-chromium-')
        o = webdriver.ChromeOptions()
        o.binary_location = '/usr/bin/chromium'
        args = ['--headless=new', '--disable-gpu', '--no-first-run', '--disable-background-networking',
                '--disable-component-update', '--disable-sync', '--user-data-dir=' + self.profile,
                '--window-size=%d,%d' % size, '--mute-audio']
        if os.geteuid() == 0:
            args.append('--no-sandbox')
        if scale_factor:
            args.append('--force-device-scale-factor=%g' % scale_factor)
        for a in args + list(flags):
            o.add_argument(a)
        self.d = webdriver.Chrome(service=Service('/usr/bin/chromedriver'), options=o)
        # A load that never completes fails in a minute, not in the
        # driver's five, which would take a whole suite's time.
        self.d.set_page_load_timeout(60)
        self.before = before
        self.watch()
        self.load()

    def watch(self):
        """watch.js goes into every document this tab loads from now on."""
        with open(os.path.join(HERE, 'watch.js')) as f:
            self.d.execute_cdp_cmd('Page.addScriptToEvaluateOnNewDocument', {'source': f.read() + self.before})

    def load(self, reload=False):
        if reload:
            self.d.refresh()
        else:
            self.d.get(self.url)
        self.wait_for(lambda: self.js("return window.__frames && window.__frames.length > 0"), 20, 'first frame')
        self.settle()
        self.canvas = self.d.find_element(By.ID, 'game')

    def close(self):
        self.d.quit()
        shutil.rmtree(self.profile, ignore_errors=True)

    def js(self, script, *args):
        return self.d.execute_script(script, *args)

    def js_async(self, script, *args):
        return self.d.execute_async_script(script, *args)

    def click(self, x, y, kind=interaction.POINTER_MOUSE):
        a = ActionBuilder(self.d, mouse=PointerInput(kind, 'finger' if kind == interaction.POINTER_TOUCH else 'mouse'))
        dx, dy = self.point(x, y)
        a.pointer_action.move_to(self.canvas, dx, dy).pointer_down().pointer_up()
        a.perform()

    def drag(self, x, y, dx, dy):
        """The left button pressed at picture pixel (x, y), moved by
        (dx, dy) CSS pixels in steps and released."""
        a = ActionBuilder(self.d)
        px, py = self.point(x, y)
        a.pointer_action.move_to(self.canvas, px, py).pointer_down()
        for i in range(1, 6):
            a.pointer_action.move_to(self.canvas, px + dx * i // 5, py + dy * i // 5)
        a.pointer_action.pointer_up()
        a.perform()

    def keys(self, text):
        self.d.find_element(By.TAG_NAME, 'body').send_keys(text)

    def screenshot(self, name):
        path = os.path.join(self.out, name + '.png')
        self.d.save_screenshot(path)
        return path


def lit_onsets(frames, base, from_board=True, fields=lambda f: f['m']):
    """(start, end, field) of every lighting of a field in the frames
    (from_board: from the first frame of the game's unlit board on), the
    fields' colours of a frame taken by `fields`."""
    out, on = [], None
    if from_board:
        frames = frames[next((i for i, f in enumerate(frames) if fields(f) == base), len(frames)):]
    for f in frames:
        lit = [i for i, (a, b) in enumerate(zip(fields(f), base)) if a != b]
        if on is None and lit:
            on = (f['t'], lit[0])
        elif on is not None and not lit:
            out.append((on[0], f['t'], on[1]))
            on = None
    return out


def computer_turn(page, since, base, level):
    """Waits until the computer has lit `level` fields since frame `since`
    and the last has gone dark; returns their (start, end, field)."""
    def done():
        o = lit_onsets(page.frames(since), base, level == 1)
        return o if len(o) >= level else None
    onsets = page.wait_for(done, 30, 'the computer\'s %d fields' % level)
    time.sleep(0.05)
    return onsets


def press(page, field, kind=interaction.POINTER_MOUSE):
    n = page.frame_count()
    page.click(*MIDDLES[field], kind=kind)
    return n


def press_lit(page, field, base, what='the pressed field', kind=interaction.POINTER_MOUSE):
    """Presses a field and waits until it has been lit and gone dark;
    returns the (start, end, field) of the lightings since the press."""
    n = press(page, field, kind)
    return page.wait_for(lambda: lit_onsets(page.frames(n), base, False), 5, what)


def start_game(page, by_key=False):
    idle = page.frames()[-1]['m']
    n = page.frame_count()
    if by_key:
        page.keys(Keys.ENTER)
    else:
        page.click(*START)
    first = page.wait_for(lambda: next((f for f in page.frames(n) if f['m'] != idle), None), 10, 'the game\'s board')
    return n, first['m']


def switch_speed(page):
    """Opens the options and switches the speed once; their OK is the caller's."""
    for at in (OPTIONS, SPEED_SWITCH):
        page.click(*at)
        page.settle()


# The page keeps its settings file as bytes in IndexedDB: database
# "quorlx", store "files", under the file's name.
READ_STORED = """
const done = arguments[arguments.length - 1];
const req = indexedDB.open('quorlx');
req.onupgradeneeded = () => req.transaction.abort();  // no database yet: none is made
req.onerror = () => done(null);
req.onsuccess = () => {
  const db = req.result;
  if (!db.objectStoreNames.contains('files')) { db.close(); done(null); return; }
  const get = db.transaction('files').objectStore('files').get('QuorlX.mrk');
  get.onsuccess = () => {
    db.close();
    const v = get.result;
    if (v === undefined) { done(null); return; }
    const b = typeof v === 'string' ? new TextEncoder().encode(v) : new Uint8Array(v.buffer || v);
    let t = '';
    for (const c of b) t += String.fromCharCode(c);
    done(btoa(t));
  };
};"""

WRITE_STORED = """
const bytes = Uint8Array.from(atob(arguments[0]), (c) => c.charCodeAt(0));
const done = arguments[arguments.length - 1];
const req = indexedDB.open('quorlx', 1);
req.onupgradeneeded = () => req.result.createObjectStore('files');
req.onerror = () => done(false);
req.onsuccess = () => {
  const db = req.result;
  const tx = db.transaction('files', 'readwrite');
  tx.objectStore('files').put(bytes, 'QuorlX.mrk');
  tx.oncomplete = () => { db.close(); done(true); };
  tx.onabort = () => { db.close(); done(false); };
};"""


def stored_bytes(page):
    """The stored settings file as bytes, None when there is none."""
    b64 = page.js_async(READ_STORED)
    return None if b64 is None else base64.b64decode(b64)


def stored_text(page):
    """The stored settings file as text ('' when there is none)."""
    return (stored_bytes(page) or b'').decode('utf-8', 'replace')


def store_bytes(page, data):
    """Replaces the stored settings file by these bytes."""
    assert page.js_async(WRITE_STORED, base64.b64encode(data).decode())


def test_frames(page, ref):
    check(page.equals(os.path.join(ref, 'idle.ppm'), 'idle'), 'the idle window equals the desktop\'s frame')
    page.screenshot('idle')
    page.click(*OPTIONS)
    page.settle()
    check(page.equals(os.path.join(ref, 'options.ppm'), 'options'), 'the options panel equals the desktop\'s frame')
    page.screenshot('options')
    page.load(reload=True)
    page.click(*LIST)
    page.settle()
    check(page.equals(os.path.join(ref, 'list.ppm'), 'list'), 'the best list equals the desktop\'s frame')
    page.screenshot('list')
    page.load(reload=True)


def test_game(page, ref):
    """A whole game by clicks: three levels right, then a wrong press."""
    sounds_before = len(page.js("return window.__sounds"))
    since, base = start_game(page)
    frames_start = since
    pressed_lit = False
    seq = []
    for level in (1, 2, 3):
        if level == 1:
            # The first lit field, read from the canvas while it is lit (325 ms).
            def lit_now():
                fr = page.frames(since)
                fr = fr[next((i for i, f in enumerate(fr) if f['m'] == base), len(fr)):]
                return [i for i in range(4) if fr and fr[-1]['m'][i] != base[i]]
            field = page.wait_for(lit_now, 10, 'the first lit field')[0]
            check(page.equals(os.path.join(ref, 'lit-%d.ppm' % field), 'lit'),
                  'a lit field equals the desktop\'s frame')
            page.screenshot('lit')
        onsets = computer_turn(page, since, base, level)
        seq = [o[2] for o in onsets]
        if level == 1:
            first = page.frames(frames_start)
            # The countdown, from the release of the press on Start (the
            # button acts on it): "ACHTUNG" after 333 ms, gone 1000 ms
            # later, the first lit field 620 ms after that.
            board_at = next(f['t'] for f in first if f['m'] == base)
            t0 = max(i['t'] for i in page.js("return window.__inputs")
                     if i['type'] == 'pointerup' and i['t'] <= board_at)
            changes = [f['t'] - t0 for f in first]
            lit_at = onsets[0][0] - t0
            want = sum(COUNTDOWN)
            check(abs(lit_at - want) <= TOLERANCE_MS,
                  'the first field lights %d ms after the start (%.1f ms)' % (want, lit_at))
            for w in (COUNTDOWN[0], COUNTDOWN[0] + COUNTDOWN[1]):
                near = min(changes, key=lambda c: abs(c - w))
                check(abs(near - w) <= TOLERANCE_MS, 'the countdown shows a change at %d ms (%.1f ms)' % (w, near))
        if level == 3:
            for a, b in zip(onsets, onsets[1:]):
                lit, gap = a[1] - a[0], b[0] - a[1]
                check(abs(lit - LIT) <= TOLERANCE_MS and abs(gap - GAP) <= TOLERANCE_MS,
                      'a computer\'s field is lit %d ms, then dark %d ms (%.1f, %.1f)' % (LIT, GAP, lit, gap))
            check(abs(onsets[-1][1] - onsets[-1][0] - LIT) <= TOLERANCE_MS, 'the newest field is lit %d ms' % LIT)
        for f in seq:
            o = press_lit(page, f, base)
            pressed_lit = pressed_lit or (o[0][2] == f and abs(o[0][1] - o[0][0] - PRESS_LIT) <= TOLERANCE_MS)
        since = page.frame_count()
    check(pressed_lit, 'a pressed field is lit %d ms' % PRESS_LIT)
    onsets = computer_turn(page, since, base, 4)
    wrong = (onsets[0][2] + 1) % 4
    sounds_turn = len(page.js("return window.__sounds"))
    press(page, wrong)
    # LEIDER and FALSCH in their colour (0xFFFFAA) fill many pixels.
    def failure_shown():
        px = page.pixels()
        return sum(1 for i in range(0, len(px), 3) if px[i:i + 3] == b'\xff\xff\xaa') > 800
    check(bool(page.wait_for(failure_shown, 10, 'LEIDER / FALSCH')), 'a wrong press shows LEIDER and FALSCH')
    page.screenshot('failure')
    page.settle(quiet=3.0, seconds=30)  # LEIDER and FALSCH stand 2.4 s
    page.screenshot('name-entry')
    sounds = page.js("return window.__sounds")
    # Sound: a tone for every field the computer lit (1 + 2 + 3 + 4), one for
    # every press, the error sound after the wrong press.
    err_frames, err_rate = wave_frames('ERR.wav')
    after = sounds[sounds_turn:]
    check(any(s['frames'] == err_frames and s['rate'] == err_rate for s in after),
          'the error sound plays after the wrong press')
    game = sounds[sounds_before:sounds_turn]
    check(len(game) >= 10 + 6, 'a tone for every lit field (%d sounds for 10 lit and 6 pressed)' % len(game))
    page.keys('Tester' + Keys.ENTER)
    page.settle()
    page.screenshot('named')
    text = stored_text(page)
    check('Tester' in text and '006' in text, 'the name is stored with the score 6 in the INI text: ' + repr(text))
    # The options: the speed switched once, then the page reloaded.
    page.load(reload=True)
    switch_speed(page)
    page.click(*OPTIONS_OK)
    page.settle()
    before = page.pixels()
    page.load(reload=True)
    check(page.pixels() == before and before != read_ppm(os.path.join(ref, 'idle.ppm'))[2],
          'a changed option is kept over a reload')
    page.click(*LIST)
    page.settle()
    page.screenshot('list-after-reload')
    check(page.pixels() != read_ppm(os.path.join(ref, 'list.ppm'))[2] and
          'Tester' in stored_text(page),
          'after a reload the best list shows the stored name')
    return text


def test_audio_sleeps(page):
    """The page's audio sleeps in silence and wakes for the next sound."""
    time.sleep(2.5)
    check(page.js("return window.__audio.state") == 'suspended', 'the audio sleeps after 2 s of silence')
    n = len(page.js("return window.__sounds"))
    page.click(*LIST_OK)  # the best list is open: its button sounds
    page.settle()
    check(len(page.js("return window.__sounds")) == n + 1 and page.js("return window.__audio.state") == 'running',
          'a button wakes the audio for its sound')


def message_shown(page):
    return page.js("const m = document.getElementById('message');"
                   "return m.hidden ? null : document.getElementById('message-text').textContent;")


def test_refused_storage(server, out, ref):
    """Storage the browser refuses: the refusal box of a refused write, then
    the game plays on."""
    page = Page(server.url, out, before="""
        for (const f of ['getItem', 'setItem'])
          Storage.prototype[f] = function () { throw new DOMException('refused', 'SecurityError'); };
        IDBFactory.prototype.open = function () { throw new DOMException('refused', 'SecurityError'); };""")
    try:
        check(page.equals(os.path.join(ref, 'idle.ppm'), 'refused-idle'), 'refused storage starts as a missing file')
        switch_speed(page)
        page.click(*OPTIONS_OK)
        text = page.wait_for(lambda: message_shown(page), 10, 'the refusal box')
        page.screenshot('refused')
        check('kann nicht geschrieben werden' in text, 'a refused save shows the refusal box: ' + repr(text))
        page.d.find_element(By.ID, 'message-ok').click()
        page.wait_for(lambda: not message_shown(page), 5, 'the box to close')
        page.settle()
        since, base = start_game(page)
        check(len(computer_turn(page, since, base, 1)) == 1, 'the game plays on after the box')
    finally:
        page.close()


def test_damaged_storage(page, ref):
    """A damaged stored text reads as a damaged file: the defaults."""
    store_bytes(page, '\x00[Spieler\nschnell=\u00ff\n[Beste]]\nb1==\n\ufffdlaut'.encode())
    page.load(reload=True)
    check(page.equals(os.path.join(ref, 'idle.ppm'), 'damaged-idle'), 'a damaged stored text starts with the defaults')


def test_frame_buttons(page, ref):
    """What a page makes of the window's frame: a drag moves nothing, the
    minimise button gives way to a bar that brings the game back, the close
    button plays its sound to its end, then the page says the game has
    ended and offers a new start."""
    idle = os.path.join(ref, 'idle.ppm')
    where = "const r = document.getElementById('game').getBoundingClientRect(); return [r.left, r.top];"
    before = page.js(where)
    page.drag(*SURFACE, -120, -60)
    page.settle()
    check(page.js(where) == before and page.equals(idle, 'dragged'), 'a drag on the surface moves nothing')
    karte_frames, karte_rate = wave_frames('KARTE.wav')
    def kartes():
        return [s for s in page.js("return window.__sounds") if s['frames'] == karte_frames and s['rate'] == karte_rate]
    n = len(kartes())
    page.click(*MINIMIZE)
    page.wait_for(lambda: page.shown('minimized'), 5, 'the bar of the minimised game')
    page.screenshot('minimized')
    check(not page.shown('game') and len(kartes()) == n + 1,
          'the minimise button plays its sound and the picture gives way to a bar')
    page.d.find_element(By.ID, 'minimized').click()
    page.wait_for(lambda: page.shown('game'), 5, 'the picture to come back')
    page.settle()
    check(not page.shown('minimized') and page.equals(idle, 'restored') and len(kartes()) == n + 2,
          'a click on the bar brings the picture back, with the button sound')
    page.js("""window.__ended = null;
        new MutationObserver(() => { if (!document.getElementById('ended').hidden && !window.__ended)
          window.__ended = performance.now(); }).observe(document.getElementById('ended'), { attributes: true });""")
    page.click(*CLOSE)
    ended = page.wait_for(lambda: page.js("return window.__ended"), 5, 'the page to say the game has ended')
    page.screenshot('ended')
    sound = kartes()[-1]
    length = 1000.0 * karte_frames / karte_rate
    text = page.d.find_element(By.ID, 'ended').text
    check(len(kartes()) == n + 3 and ended - sound['t'] >= length - 2 and not page.shown('game'),
          'the close button plays its sound to its end (%.0f ms), then the picture goes (%.1f ms)'
          % (length, ended - sound['t']))
    check('beendet' in text and 'Neu starten' in text, 'the page says the game has ended and offers a new start: ' +
          repr(text))
    page.d.find_element(By.ID, 'restart').click()
    page.wait_for(lambda: page.js("return document.getElementById('ended').hidden && window.__frames.length > 0"),
                  20, 'the new start')
    page.settle()
    page.canvas = page.d.find_element(By.ID, 'game')
    check(page.equals(idle, 'restarted'), 'a new start shows the idle window again')


def screen_rgb(page, name):
    """The page's screenshot (device pixels) as (width, height, RGB bytes)."""
    png = page.screenshot(name)
    return ppm_rgb(subprocess.run(['convert', png, 'ppm:-'], check=True, stdout=subprocess.PIPE).stdout)


def test_hidpi_touch_keys(server, out, ref):
    """At two device pixels per CSS pixel the picture is shown three times
    as large in device pixels, every pixel a sharp block; a game started by
    Enter, its first level tapped with a finger, its second pressed with
    the digit keys."""
    page = Page(server.url, out, scale_factor=2)
    try:
        dpr, left, top, width = page.js("const r = document.getElementById('game').getBoundingClientRect();"
                                        "return [devicePixelRatio, r.left, r.top, r.width];")
        n = round(width * dpr / W)
        vw, vh = page.js("return [innerWidth, innerHeight];")
        check(n == int(min(vw * dpr / W, vh * dpr / H)) and abs(width * dpr - n * W) < 0.01,
              'the picture is shown at the largest whole scale that fits (%d device pixels a pixel)' % n)
        sw, sh, shot = screen_rgb(page, 'hidpi')
        _, _, want = read_ppm(os.path.join(ref, 'idle.ppm'))
        x0, y0 = round(left * dpr), round(top * dpr)
        bad = 0
        for y in range(H * n):
            row = (y0 + y) * sw
            for x in range(0, W * n):
                i = (row + x0 + x) * 3
                j = ((y // n) * W + x // n) * 3
                if shot[i:i + 3] != want[j:j + 3]:
                    bad += 1
        check(bad == 0, 'every picture pixel is a sharp %dx%d block of the desktop\'s colour (%d differ)' % (n, n, bad))
        since, base = start_game(page, by_key=True)
        onsets = computer_turn(page, since, base, 1)
        field = onsets[0][2]
        lit = press_lit(page, field, base, 'the tapped field', interaction.POINTER_TOUCH)
        check(lit[0][2] == field, 'a tap lights the field under the finger')
        onsets = computer_turn(page, page.frame_count(), base, 2)
        check([o[2] for o in onsets[:1]] == [field], 'a tap on the field scores: the computer plays level 2')
        for f in [o[2] for o in onsets]:
            n = page.frame_count()
            page.keys(str(f + 1))
            lit = page.wait_for(lambda: lit_onsets(page.frames(n), base, False), 5, 'the field of the key')
            check(lit[0][2] == f, 'the key %d lights its field' % (f + 1))
        onsets = computer_turn(page, page.frame_count(), base, 3)
        check(len(onsets) == 3, 'the digit keys press the fields: the computer plays level 3')
        page.screenshot('hidpi-level3')
    finally:
        page.close()


def reference_frames(tool, out):
    """The desktop's frames, made afresh by the reference tool in
    OUT/reference; returns that folder."""
    os.makedirs(out, exist_ok=True)
    ref = os.path.join(out, 'reference')
    shutil.rmtree(ref, ignore_errors=True)
    os.makedirs(ref)
    subprocess.run([tool, ref], check=True)
    return ref


def main():
    site, tool, out = sys.argv[1:4]
    ref = reference_frames(tool, out)
    server = Server(site)
    try:
        page = Page(server.url, out)
        try:
            test_frames(page, ref)
            test_game(page, ref)
            test_audio_sleeps(page)
            test_damaged_storage(page, ref)
            test_frame_buttons(page, ref)
        finally:
            page.close()
        test_refused_storage(server, out, ref)
        test_hidpi_touch_keys(server, out, ref)
    finally:
        server.stop()
    return summary()


if __name__ == '__main__':
    sys.exit(main())
