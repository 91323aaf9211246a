#!/usr/bin/env bash
# A press's way to the screen, by key and by game controller: the real
# game under Xvfb with the virtual controller of the end-to-end tests
# preloaded (tests/e2e/shim/virtual_pad.cpp), a game played through its
# first levels, each press by a key (XTest) and by a button in turn. For
# each press, the time from the input (XTest's request sent, the virtual
# button set) to the frame that shows its field lit handed to the X
# server; prints the median and the largest of each way.
#   bench/pad_latency.sh [BUILD [LEVELS]]   (default build/ of the preset
#   default, which has the shim; 8 levels, 36 presses)
set -euo pipefail
cd "$(dirname "$0")/.."
build="$(realpath "${1:-build}")"
levels="${2:-8}"
bin="$build/quorlx"
shim="$build/libe2e_shim_virtual_pad.so"
[ -x "$bin" ] && [ -e "$shim" ] || { echo "build $build first (cmake --build --preset default)" >&2; exit 1; }
dir="$(mktemp -d /tmp/quorlx-pad-latency.XXXXXX)"
source tests/e2e/lib.sh
start_x "$dir/x"
export HOME="$dir/home" XDG_DATA_HOME="$dir/home/.local/share" SDL_AUDIODRIVER=dummy
mkdir -p "$HOME"
fifo="$dir/pad.fifo"
log="$dir/pad.log"
mkfifo "$fifo"
launch env LD_PRELOAD="$shim" QUORLX_PAD_FIFO="$fifo" QUORLX_PAD_LOG="$log" "$bin"
xdotool windowactivate --sync "$id" 2>/dev/null || true
GAME_PID=$pid python3 - "$fifo" "$log" "$levels" <<'PY'
import collections, statistics, sys, time
fifo, log, levels = sys.argv[1], sys.argv[2], int(sys.argv[3])
out = open(fifo, 'w', buffering=1)
def lines():
    return [l.split() for l in open(log).read().split('\n') if l]
def send(cmd):
    out.write(cmd + '\n')
def wait(cond, seconds=30):
    end = time.time() + seconds
    while time.time() < end:
        v = cond()
        if v:
            return v
        time.sleep(0.02)
    sys.exit('waited in vain')
send('plug')
wait(lambda: any(l[1:3] == ['cmd', 'plug'] for l in lines()))
start = len(lines())
send('key Return')
def px(since):
    return [(float(l[0]), l[2:7]) for l in lines()[since:] if len(l) == 8 and l[1] == 'px']
base = None
def lit(since):
    global base
    p = px(since)
    if not p:
        return None
    base = collections.Counter(tuple(c) for _, c in p).most_common(1)[0][0]
    out = []
    for t, c in p:
        d = [f for f in range(5) if c[f] != base[f]]
        if len(d) == 1:
            out.append((t, d[0]))
    return out, p[-1][1] == list(base)
button = ['A', 'B', 'Y', 'X', 'LB']
times = {'key': [], 'pad': []}
seen, way = 0, 0
for level in range(1, levels + 1):
    r = wait(lambda: (lambda x: x if x and len(x[0]) >= seen + level and x[1] else None)(lit(start)))
    shown = [f for _, f in r[0][seen:seen + level]]
    seen += level
    time.sleep(0.2)
    for f in shown:
        kind = ('key', 'pad')[way % 2]
        way += 1
        mark = len(lines())
        send('key %d' % (f + 1) if kind == 'key' else 'press ' + button[f])
        def onset():
            ls = lines()[mark:]
            cmd = next((float(l[0]) for l in ls if l[1] == 'cmd'), None)
            on = next((float(l[0]) for l in ls if len(l) == 8 and l[1] == 'px' and l[2 + f] != base[f]), None)
            return (cmd, on) if cmd is not None and on is not None else None
        cmd, on = wait(onset, 5)
        times[kind].append(on - cmd)
        seen += 1
        time.sleep(0.3)
# The game at rest, with the controller plugged in and without.
import os
pid = int(os.environ['GAME_PID'])
def cpu_ms():
    f = open('/proc/%d/stat' % pid).read().rsplit(')', 1)[1].split()
    return (int(f[11]) + int(f[12])) * 1000.0 / os.sysconf('SC_CLK_TCK')
def wakeups():
    """The main thread's, which reads the controllers (other threads come
    and go: the sound device's while it plays)."""
    n = 0
    for l in open('/proc/%d/status' % pid):
        if l.startswith(('voluntary_ctxt_switches', 'nonvoluntary_ctxt_switches')):
            n += int(l.split()[1])
    return n
send('key Escape')
time.sleep(1)
for state in ('plugged in', 'plugged out'):
    if state == 'plugged out':
        send('unplug')
        time.sleep(1)
    c, w = cpu_ms(), wakeups()
    time.sleep(5)
    print('at rest, a controller %s: CPU %.2f %%, %.0f wake-ups a second of the main thread' % (state, (cpu_ms() - c) / 50, (wakeups() - w) / 5))
for kind, what in (('key', 'a key (XTest)'), ('pad', 'a controller button')):
    v = times[kind]
    print('%-22s -> its field lit on the screen: median %.1f ms, largest %.1f ms (%d presses)'
          % (what, statistics.median(v), max(v), len(v)))
PY
kill "$pid"
