#!/usr/bin/env bash
# Measures the real program in its real window under Xvfb and prints one
# table: CPU and wake-ups at rest and in each phase of a game, start ->
# fully painted window, close -> exit, memory, the lateness of every lit
# time and gap against the game's timing table, lit field -> tone onset,
# the best-list button -> list settled, composing a frame, and showing it
# in the window under Xvfb and natively under a headless sway.
#   scripts/bench.sh [RUNS]      (default 5; medians over the runs)
# Then the same through a PulseAudio server of its own with a null sink:
# the server's CPU with no game, beside the game at rest and in a game's
# playback, and lit field -> the tone at the server's sink (the read of a
# parec recording of the sink's monitor that brings its first samples).
# QUORLX_BENCH_SOUND=0 plays the games without sound (the sound's share).
# Needs the packages of scripts/setup.sh --bench; takes about 2 min a run.
set -euo pipefail
cd "$(dirname "$0")/.."
runs="${1:-5}"
scripts/setup.sh --bench
root="$PWD"
# QUORLX_BENCH_BUILD: a folder with the programs built already (to compare
# two versions); otherwise build-bench/ is built.
build="${QUORLX_BENCH_BUILD:-$root/build-bench}"
if [ -z "${QUORLX_BENCH_BUILD:-}" ]; then
  cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DQUORLX_BENCH=ON -DQUORLX_TESTS=OFF >/dev/null
  cmake --build "$build" -j "$(nproc)" --target quorlx quorlx_bench quorlx_bench_window bench_unbuffered \
    quorlx_bench_present >/dev/null
fi

scratch="$(mktemp -d /tmp/quorlx-bench.XXXXXX)"
source tests/e2e/lib.sh
start_x "$scratch/x"
export HOME="$scratch/home" XDG_DATA_HOME="$scratch/home/.local/share"
mkdir -p "$HOME"
# SDL's disk driver plays in real time into a file the watcher reads.
export SDL_AUDIODRIVER=disk SDL_DISKAUDIOFILE="$scratch/disk.raw"
# bench_unbuffered.so counts there the CPU time of the driver's file writes.
export QUORLX_BENCH_WRITE_CPU="$scratch/write-cpu"
results="$scratch/results.txt"
: >"$results"
# Figures of runs through the sound server are named with "pulse_" before.
prefix=""
watch() {
  LD_PRELOAD="$build/bench_unbuffered.so" timeout 180 "$build/quorlx_bench_window" "$build/quorlx" "$@" |
    sed "s/^/$prefix/" >>"$results" || echo "bench: run '$*' failed" >&2
}

watch rest 2 >/dev/null  # warm caches; its figures count too
for i in $(seq "$runs"); do
  echo "run $i of $runs" >&2
  watch rest 10
  watch game 5 5000
  watch close countdown
  watch close playback
  watch close turn
  watch list
done
# The sound server's own CPU over 10 s, with or without the game.
server_cpu_ms() { cat /proc/"$PULSE_PID"/task/*/schedstat | awk '{s += $1} END {printf "%.3f", s / 1e6}'; }
start_sound_server "$scratch"
export QUORLX_BENCH_SERVER_PID="$PULSE_PID"
prefix="pulse_"
for i in $(seq "$runs"); do
  echo "run $i of $runs through the sound server" >&2
  a=$(server_cpu_ms); t0=$(date +%s.%N)
  sleep 10
  b=$(server_cpu_ms); t1=$(date +%s.%N)
  echo "pulse_idle_server_cpu_pct=$(echo "$a $b $t0 $t1" | awk '{printf "%.3f", 100 * ($2 - $1) / (1000 * ($4 - $3))}')" >>"$results"
  watch rest 10
  watch game 5 5000
  # The onsets from a recording, which itself keeps the server busy: not
  # in the same run as the CPU figures.
  prefix="pulserec_"
  QUORLX_BENCH_MONITOR=null.monitor watch game 5 5000
  prefix="pulse_"
done
prefix=""

"$build/quorlx_bench" --benchmark_filter='BM_Compose' --benchmark_format=csv 2>/dev/null |
  awk -F, '/BM_ComposeMainWindow/ {printf "compose_ms=%.4f\n", $4 / 1000}
           /BM_ComposeLitField/ {printf "compose_field_ms=%.4f\n", $4 / 1000}' >>"$results"

# Showing a frame: in the X window, then in a native Wayland window of a
# headless sway (run as the account nobody when this runs as root).
"$build/quorlx_bench_present" 1 | sed "s/^/x11_/" >>"$results"
wayland="$(mktemp -d /tmp/quorlx-bench-wayland.XXXXXX)"
cp "$build/quorlx_bench_present" tests/e2e/lib.sh "$wayland/"
as_unprivileged "$wayland" -c 'source "$1/lib.sh"; start_sway "$1" 1024 768
  SDL_VIDEODRIVER=wayland SDL_AUDIODRIVER=dummy "$1/quorlx_bench_present" 1' \
  _ "$wayland" | sed "s/^/wayland_/" >>"$results" || echo "bench: the Wayland window failed" >&2
rm -rf "$wayland"

python3 - "$results" <<'PY'
import statistics, sys
vals = {}
for line in open(sys.argv[1]):
    if "=" in line:
        k, v = line.strip().split("=", 1)
        vals.setdefault(k, []).append(float(v))
def med(k):
    v = vals.get(k)
    return statistics.median(v) if v else float("nan")
rows = [
    ("CPU at rest, idle 10 s", "%.2f %%", "rest_cpu_pct", "0.00 %"),
    ("  wake-ups at rest", "%.1f /s", "rest_wakeups_per_s", "0"),
    ("CPU, player's turn waiting", "%.2f %%", "turn_cpu_pct", "0.00 %"),
    ("  wake-ups, player's turn", "%.1f /s", "turn_wakeups_per_s", "0"),
    ("CPU during the start countdown", "%.2f %%", "countdown_cpu_pct", "<= 0.3 %"),
    ("CPU during the computer's playback", "%.2f %%", "playback_cpu_pct", "<= 0.5 %"),
    ("  of it: the main thread", "%.2f %%", "playback_cpu_main_pct", "-"),
    ("  of it: the other threads (sound)", "%.2f %%", "playback_cpu_others_pct", "-"),
    ("  of that: SDL's disk driver writing its file", "%.2f %%", "playback_cpu_disk_write_pct", "-"),
    ("start -> fully painted window", "%.1f ms", "start_ms", "<= 42 ms"),
    ("close -> exit, idle", "%.1f ms", "close_idle_ms", "<= 72 ms"),
    ("close -> exit, countdown", "%.1f ms", "close_countdown_ms", "<= 72 ms"),
    ("close -> exit, playback", "%.1f ms", "close_playback_ms", "<= 72 ms"),
    ("close -> exit, player's turn", "%.1f ms", "close_turn_ms", "<= 72 ms"),
    ("close -> exit, best list", "%.1f ms", "close_list_ms", "<= 72 ms"),
    ("peak RSS after start", "%.1f MiB", "rss_peak_mib", "<= 18 MiB"),
    ("PSS after start", "%.1f MiB", "pss_mib", "<= 9 MiB"),
    ("  of it the process's own (USS)", "%.1f MiB", "uss_mib", "-"),
    ("lit field -> tone onset, median", "%.1f ms", "tone_onset_median_ms", "<= 6 ms"),
    ("lit field -> tone onset, p90", "%.1f ms", "tone_onset_p90_ms", "<= 8 ms"),
    ("lit time / gap lateness, median", "%.2f ms", "step_late_median_ms", "<= 0.5 ms"),
    ("lit time / gap lateness, p90", "%.2f ms", "step_late_p90_ms", "-"),
    ("flash phase lateness, median", "%.2f ms", "flash_late_median_ms", "<= 0.5 ms"),
    ("failure display (3150 ms) lateness", "%.1f ms", "failure_display_late_ms", "<= 2 ms"),
    ("  of it: last dark phase + LEIDER -> best list", "%.1f ms", "failure_hold_late_ms", "-"),
    ("click -> first lit field (1953 ms) lateness", "%.1f ms", "first_lit_late_ms", "-"),
    ("best-list button -> list settled", "%.0f ms", "list_settled_ms", "<= 62 ms + 1 frame"),
    ("sound server's CPU, no game, 10 s", "%.2f %%", "pulse_idle_server_cpu_pct", "-"),
    ("sound server's CPU, the game at rest 10 s", "%.2f %%", "pulse_rest_server_cpu_pct", "as with no game"),
    ("  the game's own CPU at rest", "%.2f %%", "pulse_rest_cpu_pct", "0.00 %"),
    ("sound server's CPU, the game's playback", "%.2f %%", "pulse_playback_server_cpu_pct", "-"),
    ("  the game's own CPU in the playback", "%.2f %%", "pulse_playback_cpu_pct", "-"),
    ("lit field -> tone at the server's sink, median", "%.1f ms", "pulserec_tone_onset_median_ms", "<= 20 ms"),
    ("lit field -> tone at the server's sink, p90", "%.1f ms", "pulserec_tone_onset_p90_ms", "<= 30 ms"),
    ("composing a full frame", "%.3f ms", "compose_ms", "<= 0.2 ms"),
    ("composing a step (one field lit or out)", "%.3f ms", "compose_field_ms", "<= 0.2 ms"),
    ("showing a frame, X11", "%.3f ms", "x11_present_frame_ms_scale1", "-"),
    ("  the board's rectangle", "%.3f ms", "x11_present_board_ms_scale1", "-"),
    ("showing a frame, native Wayland", "%.3f ms", "wayland_present_frame_ms_scale1", "X11's order"),
    ("  the board's rectangle", "%.3f ms", "wayland_present_board_ms_scale1", "X11's order"),
]
print("| figure | QuorlX (median) | goal |")
print("|---|---|---|")
for name, fmt, key, goal in rows:
    print("| %s | %s | %s |" % (name, fmt % med(key), goal))
PY
rm -rf "$scratch"
