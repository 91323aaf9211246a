#!/usr/bin/python3
"""Measures the web page in Chromium headless, served by a local static
server, and prints one table (medians over the runs):

- the transfer size of the site folder, each file gzipped as a web server
  sends it (level 6, gzip's own default) and as it lies, and the
  pre-compressed .gz and .br the build lays beside them;
- page load -> first frame: from the navigation's start to the first
  picture put on the canvas, with an empty cache, from the cache, and
  from the service worker's cache with the server gone (a start offline);
- a cold load at 1.5 Mbit/s and 300 ms from scripts/serve-web.py: the
  first paint of the page (the loading picture) and the first frame;
- CPU of the tab's renderer (and of all of Chromium) while the idle page
  rests and while the player's turn waits after a game's sounds, and the
  frames composed meanwhile;
- lit field -> tone onset: from the frame that lights a field to the
  tone's start call, and to its first sample at the audio output as the
  AudioContext reports it (getOutputTimestamp), in a game of five levels.

    bench_web.py SITE [RUNS]
"""
import gzip
import os
import statistics
import sys
import time

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, '..', '..', 'tests', 'web'))
import test_web as tw  # noqa: E402  (the page driver of the web tests)
import test_page_ui as ui  # noqa: E402

REST_S = 10
SILENCE_S = 3  # the page suspends its audio 2 s after the last sound
LEVELS = 5

# Every sound started: when, and when its first sample reaches the output
# as the context maps its clock onto the page's (no real device: the
# context's own estimate).
ONSET = """
(function () {
  const Original = window.AudioContext;
  if (!Original) return;
  window.__onsets = [];
  window.AudioContext = class extends window.AudioContext {
    createBufferSource() {
      const src = super.createBufferSource();
      const start = src.start, ctx = this;
      src.start = function () {
        const now = performance.now();
        const o = ctx.getOutputTimestamp ? ctx.getOutputTimestamp() : null;
        const out = o && o.performanceTime ? o.performanceTime + (ctx.currentTime - o.contextTime) * 1000 : NaN;
        window.__onsets.push({ t: now, out: out });
        return start.apply(src, arguments);
      };
      return src;
    }
  };
})();
"""


def transfer_sizes(site):
    """The folder's files (not their pre-compressed forms): as they lie,
    gzipped at level 6, and the sizes of their .gz and .br (0: none)."""
    raw = packed = 0
    pre = {'.gz': 0, '.br': 0}
    for name in sorted(os.listdir(site)):
        if name.endswith(('.gz', '.br')):
            continue
        with open(os.path.join(site, name), 'rb') as f:
            data = f.read()
        raw += len(data)
        packed += len(gzip.compress(data, 6))
        for suffix in pre:
            beside = os.path.join(site, name + suffix)
            pre[suffix] += os.path.getsize(beside) if os.path.exists(beside) else len(data)
    for suffix in pre:
        if not any(n.endswith(suffix) for n in os.listdir(site)):
            pre[suffix] = 0
    return raw, packed, pre['.gz'], pre['.br']


def slow_load(site, out):
    """A cold load at 1.5 Mbit/s and 300 ms from serve-web.py: the first
    paint and the first frame, in ms from the navigation's start."""
    server = ui.Served(site)

    def slow(tab):
        tab.cdp('Network.enable')
        tab.cdp('Network.setCacheDisabled', cacheDisabled=True)
        tab.cdp('Network.emulateNetworkConditions', offline=False, latency=300,
                downloadThroughput=1.5e6 / 8, uploadThroughput=1.5e6 / 8)
    page = ui.Tab(server.url, out, setup=slow, wait=False)
    try:
        page.wait_for(lambda: page.js("return window.__frames.length > 0"), 120, 'the first frame')
        paint = page.js("const p = performance.getEntriesByName('first-contentful-paint')[0];"
                        "return p ? p.startTime : null;")
        return paint, first_frame_ms(page)
    finally:
        page.close()
        server.stop()


def descendants(pid):
    kids = {}
    for p in os.listdir('/proc'):
        if not p.isdigit():
            continue
        try:
            with open('/proc/%s/stat' % p) as f:
                ppid = int(f.read().rsplit(')', 1)[1].split()[1])
        except OSError:
            continue
        kids.setdefault(ppid, []).append(int(p))
    out, todo = [], [pid]
    while todo:
        p = todo.pop()
        out.append(p)
        todo.extend(kids.get(p, []))
    return out


def cpu_seconds(pids):
    """CPU seconds of the processes: (renderers, all)."""
    tick = os.sysconf('SC_CLK_TCK')
    renderer = total = 0.0
    for p in pids:
        try:
            with open('/proc/%d/stat' % p) as f:
                fields = f.read().rsplit(')', 1)[1].split()
            with open('/proc/%d/cmdline' % p, 'rb') as f:
                cmd = f.read()
        except OSError:
            continue
        s = (int(fields[11]) + int(fields[12])) / tick
        total += s
        if b'--type=renderer' in cmd:
            renderer += s
    return renderer, total


def rest(page, r, key):
    """CPU of the renderer and of all of Chromium, and the frames composed,
    over REST_S seconds in which nothing changes."""
    pids = descendants(page.d.service.process.pid)
    n = page.frame_count()
    c0, t0 = cpu_seconds(pids), time.monotonic()
    time.sleep(REST_S)
    c1, t1 = cpu_seconds(pids), time.monotonic()
    r[key + '_renderer_pct'] = 100 * (c1[0] - c0[0]) / (t1 - t0)
    r[key + '_chromium_pct'] = 100 * (c1[1] - c0[1]) / (t1 - t0)
    r[key + '_frames'] = page.frame_count() - n


def first_frame_ms(page):
    return page.js("return window.__frames[0].t")


def offline_start_ms(page, server):
    """A reload with the server gone, once the service worker is active
    (NaN for a site without one)."""
    page.d.set_script_timeout(60)
    if not page.d.execute_async_script("""const done = arguments[0];
        navigator.serviceWorker.getRegistration().then((r) => {
          const w = r && (r.active || r.waiting || r.installing);
          if (!w || w.state === 'activated') return done(!!w);
          w.addEventListener('statechange', () => {
            if (w.state === 'activated' || w.state === 'redundant') done(w.state === 'activated');
          });
        });"""):
        return float('nan')
    server.stop()
    page.load(reload=True)
    return first_frame_ms(page)


def one_run(site, out):
    r = {}
    server = tw.Server(site)
    page = tw.Page(server.url, out, before=ONSET)
    try:
        r['load_cold_ms'] = first_frame_ms(page)
        page.load(reload=True)
        r['load_warm_ms'] = first_frame_ms(page)

        rest(page, r, 'rest')

        # A game: the computer's fields and the presses, five levels.
        sounds0 = len(page.js("return window.__onsets"))
        since, base = tw.start_game(page)
        lit = []
        for level in range(1, LEVELS + 1):
            onsets = tw.computer_turn(page, since, base, level)
            lit += [o[0] for o in onsets[-level:]]
            for o in onsets[-level:]:
                p = tw.press_lit(page, o[2], base)
                lit.append(p[0][0])
            since = page.frame_count()
        tw.computer_turn(page, since, base, LEVELS + 1)
        # The player's turn, waiting: nothing changes, the sound falls silent.
        time.sleep(SILENCE_S)
        rest(page, r, 'turn')
        sounds = page.js("return window.__onsets")[sounds0:]
        calls, outs = [], []
        for t in lit:
            s = next((s for s in sounds if t - 1 <= s['t'] < t + 200), None)
            if s:
                calls.append(s['t'] - t)
                if s['out'] == s['out']:  # not NaN
                    outs.append(s['out'] - t)
        r['tone_samples'] = len(calls)
        r['tone_lit_samples'] = len(lit)
        r['tone_call_ms'] = statistics.median(calls) if calls else float('nan')
        r['tone_out_ms'] = statistics.median(outs) if outs else float('nan')
        r['tone_out_p90_ms'] = sorted(outs)[int(0.9 * (len(outs) - 1))] if outs else float('nan')
        r['load_offline_ms'] = offline_start_ms(page, server)
    finally:
        page.close()
        server.stop()
    return r


def main():
    site = sys.argv[1]
    runs = int(sys.argv[2]) if len(sys.argv) > 2 else 3
    out = os.path.join(os.path.dirname(os.path.abspath(site)), 'bench-web')
    os.makedirs(out, exist_ok=True)
    raw, packed, pre_gz, pre_br = transfer_sizes(site)
    slow_paint, slow_frame = slow_load(site, out)
    results = []
    for i in range(runs):
        print('run %d of %d' % (i + 1, runs), file=sys.stderr, flush=True)
        results.append(one_run(site, out))

    def med(k):
        return statistics.median(r[k] for r in results)
    rows = [
        ('transfer size, gzip (level 6)', '%.2f MB' % (packed / 1e6), '<= 3 MB'),
        ('  the folder as it lies', '%.2f MB' % (raw / 1e6), '-'),
        ('  pre-compressed .gz / .br beside the files', ' / '.join(
            '%.2f MB' % (n / 1e6) if n else 'none' for n in (pre_gz, pre_br)), '-'),
        ('page load -> first frame, empty cache', '%.0f ms' % med('load_cold_ms'), '<= 300 ms'),
        ('page load -> first frame, from the cache', '%.0f ms' % med('load_warm_ms'), '-'),
        ('page load -> first frame, offline from the worker\'s cache',
         '%.0f ms' % med('load_offline_ms') if med('load_offline_ms') == med('load_offline_ms') else 'no worker', '-'),
        ('1.5 Mbit/s, 300 ms, serve-web.py: first paint', '%.0f ms' % slow_paint if slow_paint else 'none', '-'),
        ('  first frame', '%.0f ms' % slow_frame, '-'),
        ('CPU at rest, the renderer (%d s)' % REST_S, '%.2f %%' % med('rest_renderer_pct'), '<= 1 %'),
        ('  all of Chromium', '%.2f %%' % med('rest_chromium_pct'), '-'),
        ('  frames composed at rest', '%d' % max(r['rest_frames'] for r in results), '0'),
        ('CPU, player\'s turn waiting, the renderer', '%.2f %%' % med('turn_renderer_pct'), '<= 1 %'),
        ('  all of Chromium', '%.2f %%' % med('turn_chromium_pct'), '-'),
        ('  frames composed while waiting', '%d' % max(r['turn_frames'] for r in results), '0'),
        ('lit field -> tone start call, median', '%.1f ms' % med('tone_call_ms'), '-'),
        ('lit field -> tone onset at the output, median', '%.1f ms' % med('tone_out_ms'), '<= 20 ms'),
        ('lit field -> tone onset at the output, p90', '%.1f ms' % med('tone_out_p90_ms'), '-'),
        ('  tones found / fields lit', '%d / %d' % (sum(r['tone_samples'] for r in results),
                                                sum(r['tone_lit_samples'] for r in results)), '-'),
    ]
    print('| figure (web page, Chromium %s) | QuorlX (median of %d) | goal |' % (chromium_version(), runs))
    print('|---|---|---|')
    for name, value, goal in rows:
        print('| %s | %s | %s |' % (name, value, goal))
    return 0


def chromium_version():
    try:
        import subprocess
        v = subprocess.run(['/usr/bin/chromium', '--version'], stdout=subprocess.PIPE, stderr=subprocess.DEVNULL,
                           text=True).stdout
        return v.split()[1]
    except (OSError, IndexError):
        return '?'


if __name__ == '__main__':
    sys.exit(main())
