"""Tabs of the page in Firefox and in WebKitGTK, as test_web.Page is one of
Chromium: the same PageBase, so every check of test_web runs in each.

- Firefox ESR through its own WebDriver BiDi (--remote-debugging-port):
  Debian has no geckodriver, and the protocol is a few JSON commands over
  a websocket, spoken here by a small client on python3-websockets.
- WebKitGTK through selenium's WebKitGTK driver (WebKitWebDriver), its
  MiniBrowser on an X server of its own (Xvfb).

Both start with background networking off: no updates, no telemetry, no
safe-browsing lists; the page's server is on 127.0.0.1.
"""
import asyncio
import base64
import json
import os
import re
import shutil
import socket
import subprocess
import tempfile
import threading
import time

from selenium import webdriver
from selenium.webdriver.common.actions import interaction
from selenium.webdriver.common.actions.action_builder import ActionBuilder
from selenium.webdriver.common.actions.pointer_input import PointerInput
from selenium.webdriver.common.by import By
import websockets

import test_web as tw

MINIBROWSER = '/usr/lib/x86_64-linux-gnu/webkit2gtk-4.1/MiniBrowser'


def free_port():
    s = socket.socket()
    s.bind(('127.0.0.1', 0))
    port = s.getsockname()[1]
    s.close()
    return port


def as_function(script):
    """A script of selenium's kind (a body with `arguments`, `return`) as
    a function whose result comes back as JSON text."""
    return ('function () { const r = (function () {\n%s\n}).apply(this, arguments);'
            ' return JSON.stringify(r === undefined ? null : r); }' % script)


def as_async_function(script):
    """An async script of selenium's kind (it ends by calling its last
    argument) as a function whose promise gives the value as JSON text."""
    return ('function () { const args = Array.from(arguments); return new Promise((resolve) => {'
            ' args.push((r) => resolve(JSON.stringify(r === undefined ? null : r)));'
            ' (function () {\n%s\n}).apply(this, args); }); }' % script)


# Firefox's preferences for a test: nothing of its own goes to the network.
FIREFOX_PREFS = {
    'app.update.auto': False, 'app.update.enabled': False, 'app.normandy.enabled': False,
    'browser.safebrowsing.malware.enabled': False, 'browser.safebrowsing.phishing.enabled': False,
    'browser.safebrowsing.downloads.enabled': False, 'browser.safebrowsing.provider.mozilla.updateURL': '',
    'browser.shell.checkDefaultBrowser': False, 'browser.startup.homepage_override.mstone': 'ignore',
    'browser.newtabpage.enabled': False, 'browser.startup.page': 0, 'browser.aboutwelcome.enabled': False,
    'datareporting.policy.dataSubmissionEnabled': False, 'datareporting.healthreport.uploadEnabled': False,
    'toolkit.telemetry.enabled': False, 'toolkit.telemetry.unified': False,
    'extensions.update.enabled': False, 'extensions.getAddons.cache.enabled': False,
    'network.captive-portal-service.enabled': False, 'network.connectivity-service.enabled': False,
    'network.dns.disablePrefetch': True, 'network.prefetch-next': False,
    'browser.region.network.url': '', 'browser.search.update': False, 'services.settings.server': 'http://127.0.0.1:9/',
    'media.autoplay.default': 0, 'media.volume_scale': '0.0',
    'remote.prefs.recommended': True,
}


class Bidi:
    """A WebDriver BiDi session over a websocket: commands by id, their
    answers waited for; events are not listened to."""

    def __init__(self, url):
        self.loop = asyncio.new_event_loop()
        self.thread = threading.Thread(target=self.loop.run_forever, daemon=True)
        self.thread.start()
        self.next_id = 0
        self.waiting = {}
        async def connect():
            return await websockets.connect(url, max_size=None, ping_interval=None)
        try:
            self.ws = self.run(connect(), 10)
        except BaseException:
            self.loop.call_soon_threadsafe(self.loop.stop)
            raise
        asyncio.run_coroutine_threadsafe(self.receive(), self.loop)

    def run(self, coro, timeout=120):
        return asyncio.run_coroutine_threadsafe(coro, self.loop).result(timeout)

    async def receive(self):
        async for text in self.ws:
            m = json.loads(text)
            f = self.waiting.pop(m.get('id'), None)
            if f is not None and not f.done():
                f.set_result(m)

    async def call(self, method, params):
        self.next_id += 1
        f = self.loop.create_future()
        self.waiting[self.next_id] = f
        await self.ws.send(json.dumps({'id': self.next_id, 'method': method, 'params': params}))
        return await f

    def send(self, method, params=None, timeout=120):
        m = self.run(self.call(method, params or {}), timeout)
        if m.get('type') == 'error':
            raise RuntimeError('%s: %s %s' % (method, m.get('error'), m.get('message')))
        return m['result']

    def close(self):
        try:
            self.run(self.ws.close(), 10)
        except Exception:
            pass
        self.loop.call_soon_threadsafe(self.loop.stop)
        self.thread.join(5)


class Firefox:
    """Firefox ESR headless with a fresh profile, driven through BiDi."""

    def __init__(self, size=(1100, 900)):
        self.profile = tempfile.mkdtemp(prefix='quorlx-firefox-')
        with open(os.path.join(self.profile, 'user.js'), 'w') as f:
            for k, v in FIREFOX_PREFS.items():
                f.write('user_pref(%s, %s);\n' % (json.dumps(k), json.dumps(v)))
        port = free_port()
        env = dict(os.environ, MOZ_HEADLESS_WIDTH=str(size[0]), MOZ_HEADLESS_HEIGHT=str(size[1]))
        self.proc = subprocess.Popen(['/usr/bin/firefox-esr', '--headless', '--no-remote', '--profile', self.profile,
                                      '--remote-debugging-port', str(port), 'about:blank'],
                                     stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, env=env)
        end = time.time() + 60
        while True:
            try:
                self.bidi = Bidi('ws://127.0.0.1:%d/session' % port)
                break
            except (OSError, websockets.exceptions.InvalidHandshake, asyncio.TimeoutError):
                if time.time() > end or self.proc.poll() is not None:
                    raise
                time.sleep(0.2)
        self.bidi.send('session.new', {'capabilities': {}})
        self.watching = False

    def watch(self, source):
        """A script that runs in every document before the page's own."""
        self.bidi.send('script.addPreloadScript', {'functionDeclaration': '() => {\n%s\n}' % source})

    def tab(self, url, out, first=False):
        if first:
            context = self.bidi.send('browsingContext.getTree')['contexts'][0]['context']
        else:
            context = self.bidi.send('browsingContext.create', {'type': 'tab'})['context']
        return FirefoxPage(self, context, url, out)

    def close(self):
        try:
            self.bidi.send('browser.close', timeout=20)
        except Exception:
            pass
        self.bidi.close()
        try:
            self.proc.wait(20)
        except subprocess.TimeoutExpired:
            self.proc.kill()
            self.proc.wait()
        shutil.rmtree(self.profile, ignore_errors=True)


# The WebDriver key of Enter, as selenium's Keys.ENTER.
ENTER = '\ue007'


class FirefoxPage(tw.PageBase):
    """A tab of Firefox: the checks of PageBase through BiDi commands."""

    def __init__(self, browser, context, url, out):
        self.browser, self.bidi, self.context, self.url, self.out = browser, browser.bidi, context, url, out
        self.load()

    def load(self, reload=False, wait_frame=True):
        try:
            if reload:
                self.bidi.send('browsingContext.reload', {'context': self.context, 'wait': 'complete'})
            else:
                self.bidi.send('browsingContext.navigate', {'context': self.context, 'url': self.url,
                                                            'wait': 'complete'})
        except RuntimeError as e:
            # The page began its start again before the load completed (a
            # newer build taking over): the new load is the one waited for.
            if 'NS_BINDING_ABORTED' not in str(e):
                raise
        if wait_frame:
            self.wait_for(lambda: self.js("return !!window.__frames && window.__frames.length > 0"), 20,
                          'first frame')
            self.settle()

    def call(self, declaration, args, await_promise):
        r = self.bidi.send('script.callFunction', {
            'functionDeclaration': declaration, 'awaitPromise': await_promise,
            'target': {'context': self.context}, 'resultOwnership': 'none',
            'arguments': [{'type': 'string', 'value': json.dumps(a)} for a in args]})
        if r.get('type') == 'exception':
            raise RuntimeError('script failed: %s' % r['exceptionDetails'].get('text'))
        return json.loads(r['result']['value'])

    def js(self, script, *args):
        # The arguments travel as JSON texts, parsed on the page.
        return self.call('function () { const a = Array.from(arguments, (t) => JSON.parse(t));'
                         ' return (%s).apply(this, a); }' % as_function(script), args, False)

    def js_async(self, script, *args):
        return self.call('function () { const a = Array.from(arguments, (t) => JSON.parse(t));'
                         ' return (%s).apply(this, a); }' % as_async_function(script), args, True)

    def viewport_point(self, x, y):
        """The CSS point of the viewport in the middle of picture pixel (x, y)."""
        r = self.js("const r = document.getElementById('game').getBoundingClientRect();"
                    "return [r.left, r.top, r.width, r.height];")
        return (r[0] + (x + 0.5) * r[2] / tw.W, r[1] + (y + 0.5) * r[3] / tw.H)

    def pointer(self, steps, kind=interaction.POINTER_MOUSE):
        self.bidi.send('input.performActions', {'context': self.context, 'actions': [{
            'type': 'pointer', 'id': kind, 'parameters': {'pointerType': kind}, 'actions': steps}]})

    def click(self, x, y, kind=interaction.POINTER_MOUSE):
        px, py = self.viewport_point(x, y)
        self.pointer([{'type': 'pointerMove', 'x': int(px), 'y': int(py)},
                      {'type': 'pointerDown', 'button': 0}, {'type': 'pointerUp', 'button': 0}], kind)

    def press_in_place(self):
        """The mouse pressed and released where it rests, with no move."""
        self.pointer([{'type': 'pointerDown', 'button': 0}, {'type': 'pointerUp', 'button': 0}])

    def move(self, x, y):
        px, py = self.viewport_point(x, y)
        self.pointer([{'type': 'pointerMove', 'x': int(px), 'y': int(py)}])

    def keys(self, text):
        steps = []
        for c in text:
            steps += [{'type': 'keyDown', 'value': c}, {'type': 'keyUp', 'value': c}]
        self.bidi.send('input.performActions', {'context': self.context, 'actions': [
            {'type': 'key', 'id': 'keyboard', 'actions': steps}]})

    def screenshot(self, name):
        data = self.bidi.send('browsingContext.captureScreenshot', {'context': self.context})['data']
        path = os.path.join(self.out, name + '.png')
        with open(path, 'wb') as f:
            f.write(base64.b64decode(data))
        return path

    def close(self):
        self.bidi.send('browsingContext.close', {'context': self.context})


class WebKit:
    """WebKitGTK's MiniBrowser on an Xvfb of its own, through selenium's
    WebKitGTK driver; its tabs are windows of one session."""

    def __init__(self, size=(1100, 900)):
        self.display = self.start_x()
        # The driver and the browser it starts take this process's environment.
        os.environ['DISPLAY'] = self.display
        os.environ.pop('WAYLAND_DISPLAY', None)
        if os.geteuid() == 0:
            # As root the web process's sandbox (bubblewrap) cannot start.
            os.environ['WEBKIT_DISABLE_SANDBOX_THIS_IS_DANGEROUS'] = '1'
        o = webdriver.WebKitGTKOptions()
        o.binary_location = MINIBROWSER
        o.add_argument('--automation')
        # The browser's own warnings (no session bus, no sound device) are not the page's.
        self.d = webdriver.WebKitGTK(executable_path='/usr/bin/WebKitWebDriver', options=o,
                                     service_log_path=os.devnull)
        self.d.set_window_size(*size)
        self.d.set_script_timeout(60)
        self.source = ''
        self.used = False

    def start_x(self):
        for n in range(90, 190):
            if os.path.exists('/tmp/.X11-unix/X%d' % n) or os.path.exists('/tmp/.X%d-lock' % n):
                continue
            self.xvfb = subprocess.Popen(['Xvfb', ':%d' % n, '-screen', '0', '1280x1024x24', '-nolisten', 'tcp'],
                                         stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
            for _ in range(100):
                if os.path.exists('/tmp/.X11-unix/X%d' % n):
                    return ':%d' % n
                if self.xvfb.poll() is not None:
                    break
                time.sleep(0.05)
        raise RuntimeError('no X server for WebKit')

    def watch(self, source):
        """WebKit's driver runs no script before a page's own: the served
        site carries watch.js itself (watched_site), this is a no-op."""

    def tab(self, url, out, first=False):
        if not first:
            self.d.switch_to.new_window('window')  # MiniBrowser's driver makes no tab
        return WebKitPage(self, self.d.current_window_handle, url, out)

    def close(self):
        try:
            self.d.quit()
        finally:
            self.xvfb.terminate()
            self.xvfb.wait()


class WebKitPage(tw.PageBase):
    def __init__(self, browser, handle, url, out):
        self.browser, self.d, self.handle, self.url, self.out = browser, browser.d, handle, url, out
        self.load()

    def focus(self):
        if self.d.current_window_handle != self.handle:
            self.d.switch_to.window(self.handle)

    def load(self, reload=False, wait_frame=True):
        self.focus()
        if reload:
            self.d.refresh()
        else:
            self.d.get(self.url)
        if wait_frame:
            self.wait_for(lambda: self.js("return !!window.__frames && window.__frames.length > 0"), 20,
                          'first frame')
            self.settle()

    def js(self, script, *args):
        self.focus()
        return self.d.execute_script(script, *args)

    def js_async(self, script, *args):
        self.focus()
        return self.d.execute_async_script(script, *args)

    def click(self, x, y, kind=interaction.POINTER_MOUSE):
        self.focus()
        canvas = self.d.find_element(By.ID, 'game')
        a = ActionBuilder(self.d, mouse=PointerInput(kind, 'finger' if kind == interaction.POINTER_TOUCH else 'mouse'))
        dx, dy = self.point(x, y)
        a.pointer_action.move_to(canvas, dx, dy).pointer_down().pointer_up()
        a.perform()

    def move(self, x, y):
        self.focus()
        canvas = self.d.find_element(By.ID, 'game')
        a = ActionBuilder(self.d)
        a.pointer_action.move_to(canvas, *self.point(x, y))
        a.perform()

    def press_in_place(self):
        self.focus()
        a = ActionBuilder(self.d)
        a.pointer_action.pointer_down().pointer_up()
        a.perform()

    def keys(self, text):
        self.focus()
        self.d.switch_to.active_element.send_keys(text)

    def screenshot(self, name):
        self.focus()
        path = os.path.join(self.out, name + '.png')
        self.d.save_screenshot(path)
        return path

    def close(self):
        self.focus()
        self.d.close()
        rest = self.d.window_handles
        if rest:
            self.d.switch_to.window(rest[0])


def watched_site(site, folder, root):
    """A copy of the site whose index.html loads watch.js before its own
    scripts, its service worker written anew for the copy by the build's
    own step."""
    shutil.copytree(site, folder)
    shutil.copyfile(os.path.join(tw.HERE, 'watch.js'), os.path.join(folder, 'watch.js'))
    for n in os.listdir(folder):
        if n.endswith('.gz') or n.endswith('.br'):
            os.remove(os.path.join(folder, n))
    path = os.path.join(folder, 'index.html')
    with open(path) as f:
        html = f.read()
    html = re.sub(r'(<head>\n)', r'\1<script src="watch.js"></script>\n', html, count=1)
    with open(path, 'w') as f:
        f.write(html)
    subprocess.run(['cmake', '-DSITE=' + folder, '-DTEMPLATE=' + os.path.join(root, 'backends', 'web', 'sw.js'),
                    '-P', os.path.join(root, 'cmake', 'QuorlxServiceWorker.cmake')], check=True)
    return folder
