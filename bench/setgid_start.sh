#!/usr/bin/env bash
# The start of the program as the package installs it: setgid games, with
# the shared folder /var/games/quorlx as the package makes it (2770, the
# file and its companion root:games 0664), start -> fully painted window
# under Xvfb, median of RUNS starts. With two build folders the two
# versions start in turn, so that both see the same machine.
#   bench/setgid_start.sh RUNS BUILD [BUILD2]
# Each BUILD holds quorlx and quorlx_bench_window (cmake -DQUORLX_BENCH=ON).
# QUORLX_BENCH_NO_BUS=1 starts them without a session bus.
# QUORLX_BENCH_MODE=0755 starts the same programs without the setgid bit
# (one process, no keeper), to tell the keeper's share.
# As root; it works in a mount namespace of its own, so the folder never
# shows to anything else on the machine.
set -euo pipefail
[ "$(id -u)" = 0 ] || { echo "needs root" >&2; exit 77; }
runs="$1"; shift
if [ "${QUORLX_BENCH_NS:-}" != 1 ]; then
  made=0
  if [ ! -d /var/games ]; then mkdir /var/games; made=1; fi
  status=0
  unshare --mount --propagation private env QUORLX_BENCH_NS=1 bash "$0" "$runs" "$@" || status=$?
  if [ "$made" = 1 ]; then rmdir /var/games; fi
  exit "$status"
fi
mount -t tmpfs -o mode=0755 quorlx-bench /var/games
install -d -o root -g games -m 2770 /var/games/quorlx
for f in QuorlX.mrk QuorlX.mrk.journal; do install -o root -g games -m 0664 /dev/null "/var/games/quorlx/$f"; done
# The options the watcher composes its idle window with (its own file in
# XDG_DATA_HOME is not read while the shared folder exists).
printf '[%s]\nlaut=1\nhund=0\nviel=0\nohne=0\nschnell=2\n' "$(id -un)" >/var/games/quorlx/QuorlX.mrk

root="$(cd "$(dirname "$0")/.." && pwd)"
dir="$(mktemp -d /tmp/quorlx-setgid-bench.XXXXXX)"
chmod 0755 "$dir"
source "$root/tests/e2e/lib.sh"
trap 'cleanup_x; rm -rf "$dir"' EXIT
# start_x gives the programs a session bus of their own, as a player's
# desktop has: without one, the game that has given the group up entirely
# is an ordinary process that D-Bus starts a bus for (dbus-launch, some
# 8 ms), while the older one, which kept the group as its saved group, was
# one D-Bus would not start a bus for.
start_x "$dir/x"
if [ "${QUORLX_BENCH_NO_BUS:-}" = 1 ]; then unset DBUS_SESSION_BUS_ADDRESS; fi
export HOME="$dir/home" XDG_DATA_HOME="$dir/home/.local/share" SDL_AUDIODRIVER=dummy
mkdir -p "$HOME"
n=0
for build in "$@"; do
  n=$(( n + 1 ))
  install -o root -g games -m "${QUORLX_BENCH_MODE:-2755}" "$build/quorlx" "$dir/quorlx-$n"
done
for i in $(seq "$runs"); do
  n=0
  for build in "$@"; do
    n=$(( n + 1 ))
    "$build/quorlx_bench_window" "$dir/quorlx-$n" rest 0.2 | awk -v n="$n" -F= '$1 == "start_ms" {print n, $2}'
  done
done >"$dir/starts"
n=0
for build in "$@"; do
  n=$(( n + 1 ))
  awk -v n="$n" '$1 == n {print $2}' "$dir/starts" | sort -n |
    awk -v b="$build" '{v[NR] = $1} END {printf "%s: start_ms median %.1f, min %.1f, max %.1f (%d starts)\n", b, (NR % 2 ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2), v[1], v[NR], NR}'
done
