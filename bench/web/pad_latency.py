#!/usr/bin/python3
"""A press's way to the picture in the page, by key and by game
controller, in Chromium headless with the controller of the page tests
(tests/web/test_page_pad.py): a game played through its first levels,
each press by a digit key and by a button in turn. For a key, from its
keydown in the page to the frame that shows its field lit; for a button,
from the moment the controller reports it pressed (the page reads it every
4 ms; a browser reads a real one about every 16 ms) to that frame. Prints
the median and the largest of each way.

    pad_latency.py SITE [LEVELS]      (default 8 levels, 36 presses)
"""
import os
import statistics
import sys
import tempfile
import time

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, '..', '..', 'tests', 'web'))
import test_web as tw  # noqa: E402  (the page driver of the web tests)
import test_page_pad as pad  # noqa: E402
from test_page_ui import Tab  # noqa: E402

STAMP = "const set = window.__set; window.__set = function (b, down) { if (down) window.__pressed = performance.now(); set(b, down); };"


def main():
    site = sys.argv[1]
    levels = int(sys.argv[2]) if len(sys.argv) > 2 else 8
    out = tempfile.mkdtemp(prefix='quorlx-pad-latency-')
    server = tw.Server(site)
    page = Tab(server.url, out, before=pad.CONTROLLER + STAMP)
    times = {'key': [], 'pad': []}
    try:
        page.js("window.__plug()")
        since, base = pad.start_by(page, pad.START)
        seen, way = 0, 0
        for level in range(1, levels + 1):
            onsets = pad.lit_since(page, since, base, seen + level)
            shown = [f for _, _, f in onsets[seen:seen + level]]
            seen += level
            for f in shown:
                kind = ('key', 'pad')[way % 2]
                way += 1
                n = page.frame_count()
                if kind == 'key':
                    page.keys(str(f + 1))
                    t0 = page.js("return window.__inputs.filter(e => e.type === 'keydown').pop().t")
                else:
                    pad.press(page, pad.FIELD_BUTTON[f])
                    t0 = page.js("return window.__pressed")
                lit = page.wait_for(lambda: next((x for x in page.frames(n) if pad.fields(x)[f] != base[f]), None),
                                    5, 'the field lit')
                times[kind].append(lit['t'] - t0)
                seen += 1
                time.sleep(0.3)
    finally:
        page.close()
        server.stop()
    for kind, what in (('key', 'a key'), ('pad', 'a controller button')):
        v = times[kind]
        print('%-20s -> its field lit in the page: median %.1f ms, largest %.1f ms (%d presses)'
              % (what, statistics.median(v), max(v), len(v)))


if __name__ == '__main__':
    main()
