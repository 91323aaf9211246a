#!/usr/bin/python3
"""The page as a player meets it, in Chromium headless: the keys that close
a box or bring a minimised game back, a name typed on a touch screen, a
key held through the end of a game, the
loading picture and what a page that cannot start says, the pre-compressed
files and their server, small viewports and the hit mapping at every
device scale.

    test_page_ui.py SITE REFERENCE_TOOL OUTPUT_FOLDER

as test_web.py (whose page driver it uses); screenshots land in
OUTPUT_FOLDER.
"""
import gzip
import os
import shutil
import subprocess
import sys
import tempfile
import time
import urllib.request

from selenium.webdriver.common.actions import interaction
from selenium.webdriver.common.keys import Keys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import test_web as tw  # noqa: E402
from test_web import check, W, H  # noqa: E402

ROOT = tw.ROOT
WINDOW_COLOUR = (0x8C, 0x72, 0x28)  # the window's brown, 0x28728C as 0x00BBGGRR
NAME_FIELD = (280, 103)  # the name field on rank 1 (left 207, top 92, 162 x 23)
LOADING = 'QuorlX wird geladen'
CANNOT = 'QuorlX kann in diesem Browser nicht starten: '

# Counts every time the message box is shown; the moves the game is told,
# in picture pixels, as the page hands them over.
WATCH = """
window.__boxes = 0;
document.addEventListener('DOMContentLoaded', () => {
  new MutationObserver(() => { if (!document.getElementById('message').hidden) window.__boxes++; })
    .observe(document.getElementById('message'), { attributes: true });
});
"""
REFUSE_WRITES = "IDBObjectStore.prototype.put = function () { throw new DOMException('refused', 'QuotaExceededError'); };"


class Tab(tw.Page):
    """test_web's page, with a set-up of the tab before its first load
    (setup(tab)), and without waiting for the game when wait is false."""

    def __init__(self, url, out, setup=None, wait=True, **kw):
        self.setup, self.wait = setup, wait
        kw['before'] = WATCH + kw.get('before', '')
        super().__init__(url, out, **kw)

    def load(self, reload=False):
        if self.setup:
            self.setup(self)
            self.setup = None
        if self.wait:
            return super().load(reload)
        self.d.get(self.url)

    def cdp(self, cmd, **args):
        return self.d.execute_cdp_cmd(cmd, args)

    def text(self, id):
        return self.js("return document.getElementById(arguments[0]).textContent", id)

    def key(self, code, key, vk, repeat=False, up=True):
        """A key pressed (and released) as a keyboard sends it."""
        for t in ('keyDown', 'keyUp') if up else ('keyDown',):
            self.cdp('Input.dispatchKeyEvent', type=t, code=code, key=key, windowsVirtualKeyCode=vk,
                     text=' ' if key == ' ' and t == 'keyDown' else '', autoRepeat=repeat and t == 'keyDown')


ENTER = ('Enter', 'Enter', 13)
SPACE = ('Space', ' ', 32)


def quiet(page, seconds=1.5):
    """Nothing happens for `seconds`: no frame; returns the picture."""
    page.settle()
    n, px = page.frame_count(), page.pixels()
    time.sleep(seconds)
    return page.frame_count() == n and page.pixels() == px


def name_entry(page, kind=interaction.POINTER_MOUSE):
    """A game of one point, by clicks or taps: the best list asks for the name."""
    since, base = tw.start_game(page)
    onsets = tw.computer_turn(page, since, base, 1)
    tw.press_lit(page, onsets[0][2], base, kind=kind)
    onsets = tw.computer_turn(page, page.frame_count(), base, 2)
    tw.press(page, (onsets[0][2] + 1) % 4, kind)
    page.settle(quiet=3.0, seconds=30)  # LEIDER and FALSCH stand 2.4 s


def region(px, x0, y0, x1, y1):
    return b''.join(px[(y * W + x0) * 3:(y * W + x1) * 3] for y in range(y0, y1))


def within(page, cond, seconds):
    """Whether cond() comes true within the seconds."""
    try:
        return bool(page.wait_for(cond, seconds, ''))
    except TimeoutError:
        return False


def test_box_keys(server, out):
    """The key that closes a message box is the box's: Enter or Space on
    the refusal of the options starts no game; the minimise bar answers
    Enter and Space, and the key starts no game either; in the name entry
    the refusal is dismissed by keyboard, the name stays as typed, and a
    held Enter opens no second box."""
    page = Tab(server.url, out, before=REFUSE_WRITES)
    try:
        for name, k in (('Enter', ENTER), ('Space', SPACE)):
            page.load(reload=True)
            tw.switch_speed(page)
            page.click(*tw.OPTIONS_OK)
            page.wait_for(lambda: tw.message_shown(page), 10, 'the refusal box')
            page.key(*k)
            closed = within(page, lambda: not tw.message_shown(page), 5)
            check(closed and quiet(page), '%s closes the refusal of the options and starts no game' % name)
        for name, k in (('Enter', ENTER), ('Space', SPACE)):
            page.load(reload=True)
            page.click(*tw.MINIMIZE)
            page.wait_for(lambda: page.shown('minimized'), 5, 'the bar')
            page.key(*k)
            back = within(page, lambda: page.shown('game'), 5)
            check(back and not page.shown('minimized') and quiet(page),
                  '%s on the minimise bar brings the game back and starts no game' % name)
        page.load(reload=True)
        name_entry(page)
        page.keys('Jo')
        page.settle()
        row = region(page.pixels(), 207, 92, 369, 115)
        boxes = page.js("return window.__boxes")
        page.keys(Keys.ENTER)
        page.wait_for(lambda: tw.message_shown(page), 10, 'the refusal of the name')
        page.screenshot('box-name-refused')
        page.key(*SPACE)
        closed = within(page, lambda: not tw.message_shown(page), 5)
        check(closed and quiet(page, 1.0) and region(page.pixels(), 207, 92, 369, 115) == row and
              page.js("return window.__boxes") == boxes + 1,
              'Space closes the refusal of the name; the name field keeps "Jo"')
        if not closed:
            page.d.find_element('id', 'message-ok').click()
        page.keys(Keys.ENTER)
        page.wait_for(lambda: tw.message_shown(page), 10, 'the refusal again')
        boxes = page.js("return window.__boxes")
        page.key(*ENTER, up=False)
        for _ in range(3):
            page.key(*ENTER, repeat=True, up=False)
        page.cdp('Input.dispatchKeyEvent', type='keyUp', code='Enter', key='Enter', windowsVirtualKeyCode=13)
        time.sleep(1.0)
        check(not tw.message_shown(page) and page.js("return window.__boxes") == boxes,
              'Enter, held, closes the refusal of the name, and no save opens it again (%d boxes more)'
              % (page.js("return window.__boxes") - boxes))
    finally:
        page.close()


def test_held_key(server, out):
    """A field key held down through "LEIDER", the keyboard repeating it as
    a held key does: the list opens with an empty name field, and the keys
    pressed after the release, that key too, are the name that is saved."""
    page = Tab(server.url, out)
    try:
        page.load(reload=True)
        since, base = tw.start_game(page)
        onsets = tw.computer_turn(page, since, base, 1)
        tw.press_lit(page, onsets[0][2], base)
        onsets = tw.computer_turn(page, page.frame_count(), base, 2)
        digit = str((onsets[0][2] + 1) % 4 + 1)  # level 2 begins with level 1's field: another is wrong
        held = dict(code='Digit' + digit, key=digit, windowsVirtualKeyCode=ord(digit))
        page.cdp('Input.dispatchKeyEvent', type='keyDown', **held)
        end = time.time() + 6.0
        while time.time() < end:
            time.sleep(0.05)
            page.cdp('Input.dispatchKeyEvent', type='keyDown', autoRepeat=True, **held)
        page.cdp('Input.dispatchKeyEvent', type='keyUp', **held)
        page.settle()
        page.screenshot('held-key-list')
        page.keys(digit + 'zoe')
        page.keys(Keys.ENTER)
        saved = within(page, lambda: 'b1=' in tw.stored_text(page), 10)
        row = next((line for line in tw.stored_text(page).splitlines() if line.startswith('b1=')), '')
        check(saved and row == 'b1=001 %szoe' % digit,
              'a key held through LEIDER types nothing; the name typed afterwards is saved as typed (%s)' % row)
    finally:
        page.close()


def mobile(width, height, scale):
    def setup(tab):
        tab.cdp('Emulation.setDeviceMetricsOverride', width=width, height=height, deviceScaleFactor=scale,
                mobile=True)
        tab.cdp('Emulation.setTouchEmulationEnabled', enabled=True, maxTouchPoints=5)
    return setup


def test_touch_name(server, out):
    """On a phone (touch only, no keyboard): a tap on the name field gives
    the focus to a text input in that gesture, so the screen's keyboard
    shows; what it types, or an input method (Input.insertText), reaches
    the name field by the keys' rules (no "*", no leading blank, the first
    letter upper-cased, at most 15 characters), and a tap on ok stores it."""
    page = Tab(server.url, out, setup=mobile(420, 700, 2))
    touch = interaction.POINTER_TOUCH
    try:
        name_entry(page, touch)
        page.js("""window.__inTap = false; window.__focusInTap = false;
            window.addEventListener('pointerdown', () => { window.__inTap = true;
              setTimeout(() => { window.__inTap = false; }, 0); }, true);
            document.addEventListener('focusin', (e) => {
              if (window.__inTap && e.target.matches('input, textarea, [contenteditable]')) window.__focusInTap = true;
            });""")
        page.click(*NAME_FIELD, kind=touch)
        page.settle()
        editable = page.js("const e = document.activeElement;"
                           "return !!e && (e.matches('input, textarea') || e.isContentEditable);")
        check(editable and page.js("return window.__focusInTap"),
              'a tap on the name field gives the focus to a text input within the tap')
        page.cdp('Input.insertText', text='* anna*maria')
        page.settle()
        page.cdp('Input.insertText', text=' lange name')
        page.settle()
        page.screenshot('touch-name')
        page.click(*tw.LIST_OK, kind=touch)
        page.settle()
        text = tw.stored_text(page)
        check('b1=001 Annamaria lange\n' in text.replace('\r\n', '\n'),
              'text inserted by a keyboard of the screen is the name by the keys\' rules, stored by ok: ' + repr(text))
        check(page.js("return document.activeElement.id") != 'text-input',
              'once the list is closed the text input has no focus')
    finally:
        page.close()


class Served(tw.Server):
    """scripts/serve-web.py on a free port, ended by its pid."""

    def __init__(self, folder):
        super().__init__(folder, command=lambda port: [
            sys.executable, os.path.join(ROOT, 'scripts', 'serve-web.py'), folder, str(port)])

    def get(self, name, encodings):
        req = urllib.request.Request(self.url + name, headers={'Accept-Encoding': encodings} if encodings else {})
        with urllib.request.urlopen(req) as r:
            return r.headers, r.read()


def test_compressed(site):
    """Beside each file its .gz (and .br where the build had brotli) with
    the same content; scripts/serve-web.py sends the form the browser
    takes, with its Content-Encoding, and the game as application/wasm."""
    brotli = shutil.which('brotli')
    for name in ('index.html', 'quorlx.js', 'quorlx.wasm'):
        with open(os.path.join(site, name), 'rb') as f:
            data = f.read()
        with open(os.path.join(site, name + '.gz'), 'rb') as f:
            packed = f.read()
        check(gzip.decompress(packed) == data and len(packed) < len(data),
              '%s.gz holds %s (%d of %d bytes)' % (name, name, len(packed), len(data)))
        if brotli:
            un = subprocess.run([brotli, '-dc', os.path.join(site, name + '.br')], stdout=subprocess.PIPE).stdout
            check(un == data, '%s.br holds %s' % (name, name))
    with open(os.path.join(site, 'quorlx.wasm'), 'rb') as f:
        wasm = f.read()
    server = Served(site)
    try:
        cases = [('', None, wasm), ('gzip, deflate', 'gzip', gzip.decompress)]
        if brotli:
            cases.append(('gzip, deflate, br', 'br', lambda b: subprocess.run(
                [brotli, '-dc'], input=b, stdout=subprocess.PIPE).stdout))
        for taken, encoding, decode in cases:
            headers, body = server.get('quorlx.wasm', taken)
            got = body if encoding is None else decode(body)
            check(headers.get('Content-Encoding') == encoding and headers.get('Content-Type') == 'application/wasm'
                  and got == wasm and (encoding is None or 'Accept-Encoding' in (headers.get('Vary') or '')),
                  'serve-web.py sends quorlx.wasm %s' % (encoding or 'as it lies') + ' to a browser that takes ' +
                  repr(taken))
    finally:
        server.stop()


def colour_at(shot, x, y):
    w, h, rgb = shot
    i = (y * w + x) * 3
    return tuple(rgb[i:i + 3])


def test_loading(site, out):
    """A cold load at 1.5 Mbit/s and 300 ms from serve-web.py: the first
    paint is the loading picture in the window's colour with its line,
    long before the game's code has arrived, then the bytes received grow;
    the game starts and its loading picture goes."""
    server = Served(site)

    def slow(tab):
        tab.cdp('Network.enable')
        tab.cdp('Network.setCacheDisabled', cacheDisabled=True)
        tab.cdp('Network.emulateNetworkConditions', offline=False, latency=300,
                downloadThroughput=1.5e6 / 8, uploadThroughput=1.5e6 / 8)
    page = Tab(server.url, out, setup=slow, wait=False)
    try:
        shot = tw.screen_rgb(page, 'loading')
        dpr, cx, cy = page.js("return [devicePixelRatio, innerWidth / 2, innerHeight / 2];")
        seen = [colour_at(shot, int(cx * dpr) + dx, int(cy * dpr) + dy) for dx, dy in ((-200, -150), (200, 150))]
        text = page.text('loading-text')
        check(all(c == WINDOW_COLOUR for c in seen) and LOADING in text,
              'while it loads the page shows a picture in the window\'s colour with "%s": %r' % (LOADING, text))
        first = page.text('loading-progress')
        time.sleep(1.5)
        later = page.text('loading-progress')
        check(later != first and ' kB von ' in later, 'the bytes received grow: %r, then %r' % (first, later))
        page.wait_for(lambda: page.js("return window.__frames.length > 0"), 60, 'the game')
        page.settle()
        fcp, arrived = page.js("""const p = performance.getEntriesByName('first-contentful-paint')[0];
            const w = performance.getEntriesByType('resource').find((r) => r.name.endsWith('/quorlx.wasm'));
            return [p ? p.startTime : null, w ? w.responseEnd : null];""")
        check(fcp is not None and arrived is not None and fcp < arrived - 2000,
              'the first paint (%s ms) comes long before the game\'s code has arrived (%s ms)' % (fcp, arrived))
        check(not page.shown('loading') and page.shown('game'), 'once the game shows, the loading picture goes')
    finally:
        page.close()
        server.stop()


def test_cannot_start(site, out):
    """A page that cannot start says why, in German, on the page: the
    game's code missing, cut short or replaced by something else, and the
    page opened as a file."""
    with open(os.path.join(site, 'quorlx.wasm'), 'rb') as f:
        wasm = f.read()
    with open(os.path.join(site, 'index.html'), 'rb') as f:
        html = f.read()
    cases = [
        ('missing', None, 'fehlt'),
        ('cut', wasm[:len(wasm) // 2], 'nicht ganz an'),
        ('junk', html, 'kein WebAssembly'),
    ]
    for name, content, word in cases:
        folder = tempfile.mkdtemp(prefix='quorlx-site-')
        try:
            for f in ('index.html', 'quorlx.js'):
                shutil.copy(os.path.join(site, f), folder)
            if content is not None:
                with open(os.path.join(folder, 'quorlx.wasm'), 'wb') as f:
                    f.write(content)
            server = tw.Server(folder)
            page = Tab(server.url, out, wait=False)
            try:
                text = page.wait_for(lambda: CANNOT in page.text('loading-text') and page.text('loading-text'), 20,
                                     'the reason')
                page.screenshot('cannot-start-' + name)
                check(word in text and page.shown('loading'), 'quorlx.wasm %s: the page says %r' % (name, text))
            finally:
                page.close()
                server.stop()
        finally:
            shutil.rmtree(folder, ignore_errors=True)
    page = Tab('file://' + os.path.abspath(os.path.join(site, 'index.html')), out, wait=False)
    try:
        text = page.wait_for(lambda: CANNOT in page.text('loading-text') and page.text('loading-text'), 20, 'the reason')
        page.screenshot('cannot-start-file')
        check('Datei' in text and 'Webserver' in text, 'opened as a file, the page says %r' % text)
    finally:
        page.close()


def picture_rect(page):
    """The canvas in CSS pixels: left, top, width, height."""
    return page.js("const r = document.getElementById('game').getBoundingClientRect();"
                   "return [r.left, r.top, r.width, r.height];")


def watch_moves(page):
    page.js("""window.__moves = [];
        const q = Module.qx.events, push = q.push;
        q.push = function (e) { if (e.kind === QX_NUMBERS.kind.MouseMove) window.__moves.push([e.x, e.y]); return push.apply(this, arguments); };""")


def moves_at(page, points):
    """The picture pixels the game is told for mouse moves to the CSS points."""
    n = page.js("return window.__moves.length")
    for x, y in points:
        page.cdp('Input.dispatchMouseEvent', type='mouseMoved', x=x, y=y)
    page.wait_for(lambda: page.js("return window.__moves.length") >= n + len(points), 5, 'the moves')
    return [tuple(m) for m in page.js("return window.__moves.slice(arguments[0])", n)]


def test_small_viewports(server, out, ref):
    """A viewport smaller than the picture shows it whole, made smaller to
    fit; every button is on the page and a click on each acts, and a
    point maps onto the picture pixel shown there."""
    idle, options, blist = (os.path.join(ref, n + '.ppm') for n in ('idle', 'options', 'list'))
    for vw, vh in ((320, 568), (420, 700), (800, 300)):
        what = '%dx%d' % (vw, vh)
        page = Tab(server.url, out, size=(vw, vh))
        try:
            iw, ih = page.js("return [innerWidth, innerHeight];")
            if (iw, ih) != (vw, vh):
                page.cdp('Emulation.setDeviceMetricsOverride', width=vw, height=vh, deviceScaleFactor=1,
                         mobile=False)
                page.settle()
            left, top, width, height = picture_rect(page)
            fits = min(vw / W, vh / H)
            check(left >= 0 and top >= 0 and left + width <= vw + 0.01 and top + height <= vh + 0.01 and
                  abs(width - W * fits) < 1 and abs(height - H * fits) < 1,
                  '%s: the whole picture is shown, %.0f x %.0f' % (what, width, height))
            page.screenshot('viewport-' + what)
            watch_moves(page)
            s = width / W
            probes = [(x, y) for x, y in ((0, 0), (499, 387), (17, 301), (250, 194), (463, 36), (306, 36))]
            got = moves_at(page, [(left + (x + 0.5) * s, top + (y + 0.5) * s) for x, y in probes])
            check(got == probes, '%s: a point maps onto the picture pixel shown there: %r' % (what, got))
            page.click(*tw.OPTIONS)
            page.settle()
            ok = page.equals(options, what + '-options')
            page.click(*tw.OPTIONS_OK)
            page.settle()
            page.click(*tw.LIST)
            page.settle()
            ok = page.equals(blist, what + '-list') and ok
            page.click(*tw.LIST_OK)
            page.settle()
            check(ok and page.equals(idle, what + '-idle'), '%s: options, best list and their ok act' % what)
            page.click(*tw.MINIMIZE)
            page.wait_for(lambda: page.shown('minimized'), 5, 'the bar')
            page.d.find_element('id', 'minimized').click()
            page.wait_for(lambda: page.shown('game'), 5, 'the picture')
            page.settle()
            check(page.equals(idle, what + '-restored'), '%s: the minimise button acts' % what)
            tw.start_game(page)
            page.click(*tw.CLOSE)  # the stop button, which lies over the close button in a game
            stopped = quiet(page, 2.0)  # a game that runs lights a field within 1.62 s
            page.click(*tw.CLOSE)
            ended = page.wait_for(lambda: page.shown('ended'), 5, 'the end')
            check(stopped and ended, '%s: start, stop and close act' % what)
        finally:
            page.close()


def test_device_scales(server, out):
    """At device scales 1.25 to 3 every device pixel maps onto the picture
    pixel shown there: the first and the last device column (and row) of
    each of 40 picture pixels, probed at the middle and near the edge of
    the device pixel."""
    for dpr in (1.25, 1.5, 2, 2.25, 3):
        page = Tab(server.url, out, scale_factor=dpr)
        try:
            sw, sh, rgb = shot = tw.screen_rgb(page, 'scale-%g' % dpr)
            # The picture's place on the screen, as it shows: its first and
            # last device pixels that are not the page's black.
            mid_y, mid_x = sh // 2, sw // 2
            xs = [x for x in range(sw) if colour_at(shot, x, mid_y) != (0, 0, 0)]
            ys = [y for y in range(sh) if colour_at(shot, mid_x, y) != (0, 0, 0)]
            left, top = xs[0], ys[0]
            n = (xs[-1] + 1 - left) // W
            whole = (xs[-1] + 1 - left) == n * W and (ys[-1] + 1 - top) == n * H
            watch_moves(page)
            points, want = [], []
            for p in range(100, 140):
                for k in (0, n - 1):
                    for f in (0.5, 0.05):
                        dx, dy = left + p * n + k, top + (p + 100) * n + k
                        points.append(((dx + f) / dpr, (top + 50 * n + f) / dpr))
                        want.append((p, 50))
                        points.append(((left + 250 * n + f) / dpr, (dy + f) / dpr))
                        want.append((250, p + 100))
            got = moves_at(page, points)
            bad = sum(1 for a, b in zip(got, want) if a != b)
            check(whole and bad == 0, 'device scale %g: %d device pixels a pixel, %d of %d probes told another pixel'
                  % (dpr, n, bad, len(points)))
        finally:
            page.close()


def main():
    site, tool, out = sys.argv[1:4]
    ref = tw.reference_frames(tool, out)
    only = sys.argv[4:]  # the names of the tests to run; all when none
    server = tw.Server(site)
    try:
        tests = [
            ('box_keys', lambda: test_box_keys(server, out)),
            ('touch_name', lambda: test_touch_name(server, out)),
            ('held_key', lambda: test_held_key(server, out)),
            ('compressed', lambda: test_compressed(site)),
            ('loading', lambda: test_loading(site, out)),
            ('cannot_start', lambda: test_cannot_start(site, out)),
            ('small_viewports', lambda: test_small_viewports(server, out, ref)),
            ('device_scales', lambda: test_device_scales(server, out)),
        ]
        for name, run in tests:
            if not only or name in only:
                try:
                    run()
                except Exception as e:  # noqa: BLE001  (one test's fault fails it, the others still run)
                    check(False, '%s: %s: %s' % (name, type(e).__name__, e))
    finally:
        server.stop()
    return tw.summary()


if __name__ == '__main__':
    sys.exit(main())
