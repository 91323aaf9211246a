#!/usr/bin/python3
"""A game controller in the page, in Chromium headless, where the browser
gives no controller of its own: navigator.getGamepads is replaced by the
test's, which reports one controller of the standard mapping and announces
it with gamepadconnected and gamepaddisconnected. The page reads it only
while it is connected and composes no frame at rest either way; the d-pad
and A open the options and confirm them; a game is started by Start and
played by the face buttons through its first levels, a held button acting
once; plugged out mid-game, the keys play on; Back stops; a shoulder
presses the brown field; A on ok confirms a typed name and A the refusal
box of its save.

    test_page_pad.py SITE REFERENCE_TOOL OUTPUT_FOLDER

as test_web.py (whose page driver it uses); screenshots land in
OUTPUT_FOLDER.
"""
import os
import sys
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import test_web as tw  # noqa: E402
from test_page_ui import Tab, quiet, name_entry, REFUSE_WRITES  # noqa: E402
from test_web import check  # noqa: E402

# The standard mapping's buttons: A at the bottom, B at the right, X at the
# left, Y at the top, the shoulders, Back, Start and the d-pad.
A, B, X, Y, LB, RB, BACK, START, UP, DOWN, LEFT, RIGHT = 0, 1, 2, 3, 4, 5, 8, 9, 12, 13, 14, 15
# The button of each field: green A, red B, yellow Y, blue X, brown a shoulder.
FIELD_BUTTON = [A, B, Y, X, LB]

CONTROLLER = """
window.__polls = 0;
window.__pad = null;
navigator.getGamepads = function () { window.__polls++; return [window.__pad]; };
window.__plug = function () {
  window.__pad = { index: 0, id: 'QuorlX test controller', connected: true, mapping: 'standard',
                   buttons: Array.from({ length: 17 }, () => ({ pressed: false, touched: false, value: 0 })),
                   axes: [0, 0, 0, 0], timestamp: performance.now() };
  const e = new Event('gamepadconnected');
  e.gamepad = window.__pad;
  window.dispatchEvent(e);
};
window.__unplug = function () {
  const gp = window.__pad;
  window.__pad = null;
  gp.connected = false;
  const e = new Event('gamepaddisconnected');
  e.gamepad = gp;
  window.dispatchEvent(e);
};
window.__set = function (b, down) {
  window.__pad.buttons[b].pressed = down;
  window.__pad.buttons[b].value = down ? 1 : 0;
};
"""


def press(page, b, hold=0.06):
    page.js("window.__set(arguments[0], true)", b)
    time.sleep(hold)
    page.js("window.__set(arguments[0], false)", b)
    time.sleep(0.1)


def polls(page):
    return page.js("return window.__polls")


def test_rest(server, out):
    """Without a controller the page never reads one; with one it reads
    it, and neither composes a frame at rest."""
    page = Tab(server.url, out, before=CONTROLLER)
    try:
        n = polls(page)  # the page looks once at its start for one connected before
        check(quiet(page) and polls(page) == n <= 1, 'at rest without a controller: no frame, no reading')
        page.js("window.__plug()")
        time.sleep(0.3)
        n = polls(page)
        check(quiet(page) and polls(page) > n, 'at rest with a controller: read, and no frame')
        page.js("window.__unplug()")
        time.sleep(0.2)
        n = polls(page)
        time.sleep(0.5)
        check(polls(page) == n, 'plugged out: the controller is read no more')
    finally:
        page.close()


def test_play(server, out):
    page = Tab(server.url, out, before=CONTROLLER)
    try:
        page.js("window.__plug()")
        idle = page.pixels()
        # The options by the d-pad and A: the mark goes to Start, then the
        # options button; the third switch (the fields) turned, ok.
        press(page, RIGHT)
        page.settle()
        check(page.pixels() != idle, 'the d-pad shows the focus mark')
        page.screenshot('pad-mark')
        press(page, RIGHT)
        press(page, A)
        page.settle()
        for b in (DOWN, DOWN, DOWN, A, DOWN, DOWN, DOWN, A):
            press(page, b)
        page.settle()
        check('viel=1' in tw.stored_text(page), 'the options are confirmed with five fields by the d-pad and A')

        # A game by buttons.
        since, base = start_by(page, START)
        seen = 0
        for level in (1, 2, 3):
            onsets = lit_since(page, since, base, seen + level)
            shown = [f for _, _, f in onsets[seen:seen + level]]
            seen += level
            for i, f in enumerate(shown):
                if level == 2 and i == 0:
                    press(page, FIELD_BUTTON[f], hold=0.6)
                    check(len(lit_since(page, since, base, seen + 1)) == seen + 1, 'a held button presses once')
                else:
                    press(page, FIELD_BUTTON[f])
                seen += 1
                time.sleep(0.15)
            got = [f for _, _, f in lit_since(page, since, base, seen)[seen - level:seen]]
            check(got == shown, 'level %d played by the face buttons' % level)
        # Level 4 shown: the controller goes, the keys play on.
        onsets = lit_since(page, since, base, seen + 4)
        shown = [f for _, _, f in onsets[seen:seen + 4]]
        seen += 4
        page.js("window.__unplug()")
        for f in shown:
            page.keys(str(f + 1))
            time.sleep(0.3)
        seen += 4
        lit_since(page, since, base, seen + 5)
        check(True, 'plugged out mid-game, the keys win the level')
        # Plugged in again: Back stops; the board goes dark.
        page.js("window.__plug()")
        press(page, BACK)
        page.settle(quiet=1.0)
        check(page.frames()[-1]['m'] == idle_m(page, since), 'Back stops the game')

        # A shoulder presses brown: the first frame after it changes the
        # board's centre only (brown lit, or the marker of a wrong press).
        since, base = start_by(page, START)
        lit_since(page, since, base, 1)
        time.sleep(0.2)
        last = page.frames()[-1]
        n = page.frame_count()
        press(page, RB)
        after = page.wait_for(lambda: page.frames(n), 5, 'a frame after the shoulder')[0]
        check(after['m'] == last['m'] and after['c'] != last['c'], 'a shoulder presses the brown field')
    finally:
        page.close()


def idle_m(page, since):
    """The fields as at rest, before the game began at frame `since`."""
    return page.frames()[since - 1]['m']


def fields(frame):
    """The colours of a frame at the five fields, brown last."""
    return frame['m'] + [frame['b']]


def start_by(page, b):
    """Starts a game by button b; returns the frame count before it and the
    fields of the bright board (the four outer ones unlike the dark board
    at rest)."""
    page.settle()
    idle = page.frames()[-1]['m']
    n = page.frame_count()
    press(page, b)
    first = page.wait_for(lambda: next((f for f in page.frames(n) if all(a != b for a, b in zip(f['m'], idle))),
                                       None), 10, 'the bright board')
    return n, fields(first)


def lit_onsets(frames, base):
    """The lightings of the five fields, brown among them."""
    return tw.lit_onsets(frames, base, fields=fields)


def lit_since(page, since, base, count):
    """The fields lit since the game began, once there are `count` of them
    and the last has gone dark."""
    def done():
        o = lit_onsets(page.frames(since), base)
        return o if len(o) >= count and fields(page.frames()[-1]) == base else None
    try:
        onsets = page.wait_for(done, 30, '%d lit fields' % count)
    except TimeoutError:
        page.screenshot('pad-timeout')
        raise TimeoutError('%d lit fields, but only %s' % (count, [f for _, _, f in lit_onsets(page.frames(since), base)]))
    time.sleep(0.15)
    return onsets


def test_box(server, out):
    """A on ok confirms a typed name; its save is refused, and A confirms
    the refusal box, whose A presses nothing more."""
    page = Tab(server.url, out, before=CONTROLLER + REFUSE_WRITES)
    try:
        page.js("window.__plug()")
        name_entry(page)
        page.keys('jo')
        page.settle()
        press(page, DOWN)
        press(page, A)
        page.wait_for(lambda: tw.message_shown(page), 10, 'the refusal box after A on ok')
        press(page, A)
        closed = page.wait_for(lambda: not tw.message_shown(page), 5, 'the box closed by A')
        time.sleep(1)
        check(closed and page.js("return window.__boxes") == 1, 'A confirms the refusal box, once')
    finally:
        page.close()


def main():
    site, tool, out = sys.argv[1:4]
    os.makedirs(out, exist_ok=True)
    only = sys.argv[4:]
    server = tw.Server(site)
    try:
        tw.run_named([(name, lambda run=run: run(server, out))
                      for name, run in (('rest', test_rest), ('play', test_play), ('box', test_box))], only)
    finally:
        server.stop()
    return tw.summary()


if __name__ == '__main__':
    sys.exit(main())
