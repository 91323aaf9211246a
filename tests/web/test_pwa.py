#!/usr/bin/python3
"""The page as an installable app that plays offline, in Chromium headless
as test_web.py drives it:

    test_pwa.py SITE REFERENCE_TOOL OUTPUT_FOLDER

- installable (the browser's own check), the manifest's icons at their
  sizes, every pixel of the program's icon a sharp block;
- served at the root and from a subfolder: a reload with the server gone
  shows the desktop's idle frame, a game plays by clicks, and its best
  list is there at the next load with the server back;
- an update: a server halfway through it installs nothing; a new build is
  fetched in the background, the next reload still runs the old build
  whole, the one after the new build whole with the stored options, and
  only the new build's cache is left;
- served over plain HTTP from another host than localhost (no service
  workers): the page plays as ever and says nothing.
"""
import json
import os
import re
import shutil
import subprocess
import sys
import tempfile
import time

import test_web as tw
from test_web import check

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.dirname(os.path.dirname(HERE))
# The window's colour 0x28728C (0x00BBGGRR): the app's background and theme.
WINDOW_COLOUR = '#8c7228'
# The row of the version label at (20, 353), its text 16 high and about
# 154 wide: where the build of the update test differs.
LABEL = (20, 353, 250, 353 + 16)


def async_js(page, body, *args):
    """Runs `body` (which ends by calling done(value)) and returns the value."""
    return page.js_async('const done = arguments[arguments.length - 1];' + body, *args)


def script_timeout(page, seconds):
    """How long an async script may run, for a tab of selenium's (a BiDi
    script runs to its end)."""
    if hasattr(page, 'd'):
        page.d.set_script_timeout(seconds)


def worker_ready(page):
    """Waits until this build's worker is installed and active."""
    script_timeout(page, 60)
    state = async_js(page, """navigator.serviceWorker.ready.then((r) => {
        const w = r.active;
        if (w.state === 'activated') return done('activated');
        w.addEventListener('statechange', () => { if (w.state === 'activated') done('activated'); });
      }).catch((e) => done(String(e)));""")
    check(state == 'activated', 'the service worker is active after the first visit (%s)' % state)


def cache_names(page):
    return async_js(page, "caches.keys().then(done, (e) => done(String(e)));")


def wait_started(page):
    """Waits for the game's first frame; a start that begins again (a
    newer build taking over) replaces the document meanwhile."""
    def shown():
        try:
            return page.js("return document.readyState === 'complete' && !!window.__frames &&"
                           "window.__frames.length > 0")
        except Exception:  # the document gone meanwhile
            return False
    end = time.time() + 30
    while True:
        page.wait_for(shown, max(1, end - time.time()), 'the first frame')
        try:
            page.settle()
            return
        except TimeoutError:
            raise
        except Exception:  # the start began again while the first one settled
            if time.time() > end:
                raise


def asked(page):
    """Waits until the page has asked its worker whether a waiting build
    may take over, a second after its load."""
    page.wait_for(lambda: page.js("const t = performance.getEntriesByType('navigation')[0];"
                                  "return !!t && t.loadEventEnd > 0 && performance.now() > t.loadEventEnd + 1300;"),
                  10, 'the page\'s question to its worker')


# The marks of build B (make_build_b) in its page and its script.
MARKS = "return [!!window.__pageB, !!window.__scriptB];"


def wait_build_b(page):
    """Waits until the tab runs build B, which takes over once the start
    finds itself the one tab of the page (the start begins again)."""
    def runs_b():
        try:
            return page.js(MARKS) == [True, True]
        except Exception:  # the document gone meanwhile
            return False
    try:
        # The worker asks for up to 10 s whether it is the one tab left (a
        # tab that closed without a word is counted a while longer). The
        # new build takes over once the old worker has nothing left to do:
        # Chromium, when the old worker was stopped and woken again
        # meanwhile, waits for it to be idle half a minute.
        page.wait_for(runs_b, 45, 'build B')
    except TimeoutError:
        return False
    wait_started(page)
    return True


def reload(page):
    """A reload, waiting for the game's first frame (wait_started)."""
    page.d.refresh()
    wait_started(page)
    page.canvas = page.d.find_element(tw.By.ID, 'game')


def rgba(path, index=None):
    """A picture file as (width, height, RGBA bytes), decoded by ImageMagick."""
    name = path if index is None else '%s[%d]' % (path, index)
    size = subprocess.run(['identify', '-format', '%w %h', name], check=True, stdout=subprocess.PIPE, text=True)
    w, h = map(int, size.stdout.split())
    data = subprocess.run(['convert', name, '-depth', '8', 'rgba:-'], check=True, stdout=subprocess.PIPE).stdout
    return w, h, data


def program_icon():
    """The largest image of the program's icon."""
    path = os.path.join(ROOT, 'resources', 'icon', 'MAINICON.ico')
    frames = subprocess.run(['identify', '-format', '%w\n', path], check=True, stdout=subprocess.PIPE, text=True)
    widths = [int(w) for w in frames.stdout.split()]
    return rgba(path, widths.index(max(widths)))


def icon_faults(got, size, maskable):
    """How the icon differs from the program's icon enlarged by the largest
    whole factor that fits (the middle 80 % of a maskable icon, which no
    launcher's mask cuts) and centred on a transparent ground, or for a
    maskable icon on the window's colour; and whether a maskable icon shows
    anything outside its safe circle (radius 40 %)."""
    sw, sh, src = program_icon()
    room = size * 8 // 10 if maskable else size
    n = room // max(sw, sh)
    x0, y0 = (size - sw * n) // 2, (size - sh * n) // 2
    ground = bytes.fromhex(WINDOW_COLOUR[1:]) + b'\xff' if maskable else None
    bad = outside = 0
    for y in range(size):
        for x in range(size):
            px = got[(y * size + x) * 4:(y * size + x) * 4 + 4]
            sx, sy = (x - x0) // n, (y - y0) // n
            inside = 0 <= x - x0 < sw * n and 0 <= y - y0 < sh * n
            want = src[(sy * sw + sx) * 4:(sy * sw + sx) * 4 + 4] if inside else b'\0\0\0\0'
            if want[3] == 0:
                want = ground
            if want is None:
                bad += px[3] != 0
            else:
                bad += px != want
                if maskable and want != ground and (x + 0.5 - size / 2) ** 2 + (y + 0.5 - size / 2) ** 2 > (0.4 * size) ** 2:
                    outside += 1
    return bad, outside


def test_installable(page, out, where):
    """The browser's installability check, the manifest and its icons."""
    errors = page.d.execute_cdp_cmd('Page.getInstallabilityErrors', {}).get('installabilityErrors')
    check(errors == [], '%s: installable, the browser reports no error: %r' % (where, errors))
    m = page.d.execute_cdp_cmd('Page.getAppManifest', {})
    check(m.get('errors') == [], '%s: the manifest parses: %r' % (where, m.get('errors')))
    data = json.loads(m['data'])
    folder = page.url
    resolve = lambda u: page.js("return new URL(arguments[0], arguments[1]).href", u, m['url'])
    check(data['name'] == 'QuorlX' and data['short_name'] == 'QuorlX' and data['display'] == 'standalone' and
          data['background_color'] == data['theme_color'] == WINDOW_COLOUR,
          '%s: the manifest names the game, standalone, in the window\'s colour' % where)
    check(resolve(data['start_url']) == resolve(data['scope']) == folder,
          '%s: start and scope are the folder the page is served from (%s)' % (where, resolve(data['start_url'])))
    page.d.set_script_timeout(30)
    sizes = {}
    for icon in data['icons']:
        url = resolve(icon['src'])
        loaded = async_js(page, """const i = new Image();
            i.onload = () => done([i.naturalWidth, i.naturalHeight]); i.onerror = () => done(null);
            i.src = arguments[0];""", url)
        stated = [int(v) for v in icon['sizes'].split('x')]
        maskable = icon.get('purpose') == 'maskable'
        check(loaded == stated, '%s: the icon %s loads at its stated size %s (%r)' % (where, icon['src'], icon['sizes'],
                                                                                 loaded))
        sizes[(stated[0], maskable)] = url
        body = async_js(page, """fetch(arguments[0]).then((r) => r.arrayBuffer()).then((b) => {
              let s = ''; const u = new Uint8Array(b);
              for (let i = 0; i < u.length; i += 32768) s += String.fromCharCode.apply(null, u.subarray(i, i + 32768));
              done(btoa(s)); });""", url)
        path = os.path.join(out, 'icon-%d%s.png' % (stated[0], '-maskable' if maskable else ''))
        with open(path, 'wb') as f:
            f.write(tw.base64.b64decode(body))
        w, h, got = rgba(path)
        bad, outside = icon_faults(got, w, maskable)
        check((w, h) == tuple(stated) and bad == 0 and outside == 0,
              '%s: %s is the program\'s icon enlarged, every pixel a sharp block%s (%d differ, %d outside)' %
              (where, icon['src'], ', inside the mask\'s safe circle' if maskable else '', bad, outside))
    check({(192, False), (512, False), (512, True)} <= set(sizes), '%s: icons of 192 and 512 pixels and a maskable one'
          % where)


def play_to_name(page, name):
    """A game by clicks: level 1 right, a wrong press in level 2, the name
    of the score's rank typed and confirmed."""
    since, base = tw.start_game(page)
    first = tw.computer_turn(page, since, base, 1)[0][2]
    tw.press_lit(page, first, base)
    onsets = tw.computer_turn(page, page.frame_count(), base, 2)
    check(onsets[0][2] == first, 'a right press scores: the computer plays level 2')
    tw.press(page, (onsets[0][2] + 1) % 4)
    page.settle(quiet=3.0, seconds=30)  # LEIDER and FALSCH stand 2.4 s
    page.keys(name + tw.Keys.ENTER)
    page.settle()


def test_late_takeover(page, where):
    """A newer build that takes over (here its controllerchange, sent by
    the test) starts the page again at once at rest, and during a game only
    once the game and its name entry have ended."""
    take_over = "window.__same = true; navigator.serviceWorker.dispatchEvent(new Event('controllerchange'));"
    same = lambda: page.js("return !!window.__same")  # noqa: E731
    page.js(take_over)
    page.wait_for(lambda: not same(), 10, 'the new start')
    wait_started(page)
    page.canvas = page.d.find_element(tw.By.ID, 'game')
    since, base = tw.start_game(page)
    page.js(take_over)
    first = tw.computer_turn(page, since, base, 1)[0][2]
    tw.press_lit(page, first, base)
    onsets = tw.computer_turn(page, page.frame_count(), base, 2)
    tw.press(page, (onsets[0][2] + 1) % 4)
    page.settle(quiet=3.0, seconds=30)
    kept_in_game = same()
    page.keys('Spät' + tw.Keys.ENTER)
    page.wait_for(lambda: not same(), 10, 'the new start after the game')
    wait_started(page)
    page.canvas = page.d.find_element(tw.By.ID, 'game')
    check(kept_in_game,
          '%s: a newer build taking over starts the page again at once at rest, in a game only once it and its '
          'name entry have ended' % where)


def test_offline(root, url_path, out, ref, where):
    """Loaded once, then the server gone: the game from the worker's cache."""
    server = tw.Server(root)
    page = tw.Page(server.url + url_path, out)
    try:
        worker_ready(page)
        test_installable(page, out, where)
        reload(page)  # controlled by the worker from here on
        test_late_takeover(page, where)
        server.stop()
        reload(page)
        check(page.equals(os.path.join(ref, 'idle.ppm'), where + '-offline-idle'),
              '%s: offline, a reload shows the desktop\'s idle frame' % where)
        page.screenshot(where + '-offline-idle')
        play_to_name(page, 'Offline')
        page.screenshot(where + '-offline-named')
        server = tw.Server(root, server.port)
        reload(page)
        page.click(*tw.LIST)
        page.settle()
        page.screenshot(where + '-online-list')
        check(page.pixels() != tw.read_ppm(os.path.join(ref, 'list.ppm'))[2],
              '%s: the best list saved offline is there at the next load online' % where)
    finally:
        page.close()
        server.stop()


def make_build_b(a, b):
    """Build B: build A with another version label in the wasm, a mark in
    its script and page, and its own worker, written by the web build's
    own step."""
    shutil.copytree(a, b)
    with open(os.path.join(b, 'quorlx.wasm'), 'rb') as f:
        wasm = f.read()
    check(wasm.count(b'Version 1.3') == 1, 'build A holds the version label once')
    with open(os.path.join(b, 'quorlx.wasm'), 'wb') as f:
        f.write(wasm.replace(b'Version 1.3', b'Version 7.7'))
    with open(os.path.join(b, 'quorlx.js'), 'a') as f:
        f.write('\nwindow.__scriptB = true;\n')
    with open(os.path.join(b, 'index.html')) as f:
        html = f.read()
    with open(os.path.join(b, 'index.html'), 'w') as f:
        f.write(html.replace('</head>', '<script>window.__pageB = true;</script>\n</head>', 1))
    subprocess.run(['cmake', '-DSITE=' + b, '-DTEMPLATE=' + os.path.join(ROOT, 'backends', 'web', 'sw.js'),
                    '-P', os.path.join(ROOT, 'cmake', 'QuorlxServiceWorker.cmake')], check=True)
    with open(os.path.join(b, 'sw.js')) as f:
        return re.search(r"const BUILD = '([0-9a-f]+)'", f.read()).group(1)


def serve_build(root, build):
    """Puts a build's files in the served folder, the worker last."""
    names = sorted(os.listdir(build), key=lambda n: n == 'sw.js')
    for n in names:
        shutil.copyfile(os.path.join(build, n), os.path.join(root, n + '.new'))
    for n in names:
        os.replace(os.path.join(root, n + '.new'), os.path.join(root, n))


def label_only(got, want):
    """Whether the frames differ, and only inside the version label."""
    diff = [i // 3 for i in range(0, len(got), 3) if got[i:i + 3] != want[i:i + 3]]
    x0, y0, x1, y1 = LABEL
    return bool(diff) and all(x0 <= p % tw.W < x1 and y0 <= p // tw.W < y1 for p in diff)


def worker_outcome(page):
    """Asks for an update and waits until its install has ended: 'waiting'
    when a new build waits, else 'none'."""
    script_timeout(page, 60)
    return async_js(page, """navigator.serviceWorker.getRegistration().then(async (r) => {
        await r.update().catch(() => {});
        const t = setInterval(() => {
          if (r.installing) return;
          clearInterval(t);
          done(r.waiting && r.waiting.state === 'installed' ? 'waiting' : 'none');
        }, 50);
      });""")


def test_update(site, out, ref, tmp):
    """Build A served and loaded, an option switched. A server halfway
    through the update to build B (B's page, worker and wasm, A's script)
    changes nothing; with B whole, the next reload still runs A whole (B is
    fetched meanwhile), the one after B whole, with the option kept."""
    a, b, root = (os.path.join(tmp, n) for n in ('a', 'b', 'served'))
    shutil.copytree(site, a)
    build_b = make_build_b(a, b)
    os.makedirs(root)
    serve_build(root, a)
    marks = MARKS
    server = tw.Server(root)
    page = tw.Page(server.url, out)
    try:
        worker_ready(page)
        tw.switch_speed(page)
        page.click(*tw.OPTIONS_OK)
        page.settle()
        frame_a = page.pixels()
        check(frame_a != tw.read_ppm(os.path.join(ref, 'idle.ppm'))[2], 'build A shows the switched option')
        serve_build(root, b)
        shutil.copyfile(os.path.join(a, 'quorlx.js'), os.path.join(root, 'quorlx.js'))
        reload(page)
        outcome = worker_outcome(page)
        reload(page)
        check(outcome == 'none' and page.pixels() == frame_a and page.js(marks) == [False, False],
              'a server halfway through an update installs nothing: the page runs build A whole (%s)' % outcome)
        serve_build(root, b)
        reload(page)
        check(page.pixels() == frame_a and page.js(marks) == [False, False],
              'the first reload after the update still runs build A whole')
        page.screenshot('update-first-reload')
        check(worker_outcome(page) == 'waiting', 'build B is fetched in the background and waits')
        # The start finds itself the one tab of the page: build B takes over
        # and the start begins again with it.
        reload(page)
        wait_build_b(page)
        page.screenshot('update-second-reload')
        check(label_only(page.pixels(), frame_a) and page.js(marks) == [True, True],
              'the second reload runs build B whole (its page, its script, its wasm\'s label), the option kept')
        names = cache_names(page)
        check(len(names) == 1 and names[0].endswith(' ' + build_b), 'only build B\'s cache is left: %r' % names)
    finally:
        page.close()
        server.stop()


def test_insecure(site, out, ref):
    """Plain HTTP from another host than localhost: no service workers, the
    page plays as ever and says nothing."""
    server = tw.Server(site)
    url = 'http://quorlx.test:%d/' % server.port
    page = tw.Page(url, out, flags=['--host-resolver-rules=MAP quorlx.test 127.0.0.1'], before="""
        window.__errors = [];
        window.addEventListener('error', (e) => window.__errors.push(String(e.message)));
        window.addEventListener('unhandledrejection', (e) => window.__errors.push(String(e.reason)));""")
    try:
        check(page.js("return window.isSecureContext === false && !('serviceWorker' in navigator)"),
              'a page from another host over plain HTTP has no service workers')
        check(page.equals(os.path.join(ref, 'idle.ppm'), 'insecure-idle') and not tw.message_shown(page),
              'it shows the desktop\'s idle frame and no message')
        since, base = tw.start_game(page)
        check(len(tw.computer_turn(page, since, base, 1)) == 1, 'and a game plays')
        errors = page.js("return window.__errors")
        check(not errors, 'and nothing goes wrong on the page: %r' % errors)
    finally:
        page.close()
        server.stop()


def main():
    site, tool, out = sys.argv[1:4]
    ref = tw.reference_frames(tool, out)
    tmp = tempfile.mkdtemp(prefix='quorlx-pwa-')
    try:
        test_offline(site, '', out, ref, 'root')
        sub = os.path.join(tmp, 'sub')
        os.makedirs(os.path.join(sub, 'games'))
        shutil.copytree(site, os.path.join(sub, 'games', 'quorlx'))
        test_offline(sub, 'games/quorlx/', out, ref, 'subfolder')
        test_update(site, out, ref, tmp)
        test_insecure(site, out, ref)
    finally:
        shutil.rmtree(tmp, ignore_errors=True)
    return tw.summary()


if __name__ == '__main__':
    sys.exit(main())
