#!/usr/bin/env bash
# The start of the program with the shared best list as a package sets it
# up, start -> fully painted window under Xvfb, median of RUNS starts, for
# builds of two kinds in turn, so that all see the same machine:
# - a build with quorlx-keeper: the game as an ordinary program, the keeper
#   one process for every game, run by systemd-socket-activate on the socket the
#   game names, under the account nobody, for a folder of that account;
# - a build without it (version 1.3): the game setgid games with the folder
#   /var/games/quorlx as that package made it (2770, the file and its
#   companion root:games 0664).
# Then, for a build with a keeper, a save of the five options and a read
# of the list through the service's keeper beside the keeper forked by the
# process itself (bench/bench_save.cpp).
#   bench/keeper_start.sh RUNS BUILD [BUILD...]
# Each BUILD holds quorlx and quorlx_bench_window (cmake -DQUORLX_BENCH=ON),
# and quorlx_bench for the saves.
# As root, under flock /work/coord/package.lock when the package test may
# run too (both use the socket /run/quorlx.socket). It works in a mount
# namespace of its own whose /var is the machine's own folders and a
# /var/games of its own, so nothing of it shows to anything else on the
# machine but the socket while it runs.
set -euo pipefail
[ "$(id -u)" = 0 ] || { echo "needs root" >&2; exit 77; }
runs="$1"; shift
if [ "${QUORLX_BENCH_NS:-}" != 1 ]; then
  exec unshare --mount --propagation private env QUORLX_BENCH_NS=1 bash "$0" "$runs" "$@"
fi
source "$(dirname "$0")/../tests/package/private_var.sh"
private_var
mkdir -m 0755 /var/games

root="$(cd "$(dirname "$0")/.." && pwd)"
dir="$(mktemp -d /tmp/quorlx-keeper-bench.XXXXXX)"
chmod 0755 "$dir"
socket=/run/quorlx.socket
[ ! -e "$socket" ] || { echo "$socket is in use" >&2; exit 1; }
source "$root/tests/e2e/lib.sh"
service=""
# The service first: cleanup_x waits for every job.
trap '[ -z "$service" ] || kill "$service"; cleanup_x; rm -f "$socket"; rm -rf "$dir"' EXIT
start_x "$dir/x"
export HOME="$dir/home" XDG_DATA_HOME="$dir/home/.local/share" SDL_AUDIODRIVER=dummy
mkdir -p "$HOME"
options="$(printf '[%s]\nlaut=1\nhund=0\nviel=0\nohne=0\nschnell=2\n' "$(id -un)")"

# The 1.3 way: the shared folder of the setgid game.
install -d -o root -g games -m 2770 /var/games/quorlx
for f in QuorlX.mrk QuorlX.mrk.journal; do install -o root -g games -m 0664 /dev/null "/var/games/quorlx/$f"; done
echo "$options" >/var/games/quorlx/QuorlX.mrk
# The service's way: its folder, of its account.
kept="$dir/kept"
install -d -o nobody -g nogroup -m 0700 "$kept"
for f in QuorlX.mrk QuorlX.mrk.journal; do install -o nobody -g nogroup -m 0600 /dev/null "$kept/$f"; done
echo "$options" >"$kept/QuorlX.mrk"
keeper=""
n=0
for build in "$@"; do
  n=$(( n + 1 ))
  if [ -x "$build/quorlx-keeper" ]; then
    install -m 0755 "$build/quorlx" "$dir/quorlx-$n"
    install -m 0755 "$build/quorlx-keeper" "$dir/quorlx-keeper"
    keeper="$build"
  else
    install -o root -g games -m 2755 "$build/quorlx" "$dir/quorlx-$n"
  fi
done
if [ -n "$keeper" ]; then
  systemd-socket-activate --listen="$socket" \
    setpriv --reuid=nobody --regid=nogroup --clear-groups --no-new-privs "$dir/quorlx-keeper" "$kept" \
    >>"$dir/service.log" 2>&1 &
  service=$!
  wait_for 10 test -S "$socket"
  chmod 0666 "$socket"
fi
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
  kind="setgid games, 1.3"
  [ ! -x "$build/quorlx-keeper" ] || kind="through the keeper's service"
  awk -v n="$n" '$1 == n {print $2}' "$dir/starts" | sort -n |
    awk -v b="$build" -v k="$kind" '{v[NR] = $1} END {printf "%s (%s): start_ms median %.1f, min %.1f, max %.1f (%d starts)\n", b, k, (NR % 2 ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2), v[1], v[NR], NR}'
done
if [ -n "$keeper" ] && [ -x "$keeper/quorlx_bench" ]; then
  QUORLX_BENCH_KEEPER_SOCKET="$socket" "$keeper/quorlx_bench" \
    --benchmark_filter='Options|List|Keeper|Service' --benchmark_min_time=0.5 2>/dev/null |
    awk '/^BM_/ {printf "%s: %s %s\n", $1, $2, $3}'
fi
