#!/usr/bin/env bash
# The game through a sound server of the test's own (PulseAudio with a null
# sink): at rest it holds no running stream, so that the server may sleep;
# during a tone its stream says who it is (name, icon, role); after a
# button sound and a few seconds at rest no stream runs again; with sound
# off it never opens one.
#   test_sound_server.sh QUORLX_BINARY SCRATCH_DIR
source "$(dirname "$0")/lib.sh"
start_program_test "$1" "$2"
command -v pulseaudio >/dev/null && command -v pactl >/dev/null || skip "no pulseaudio or pactl"
start_sound_server "$dir"

# The streams of the running game, one line each: "corked" or "running"
# and its properties media.role, application.name, application.icon_name.
streams() {
  pactl -f json list sink-inputs | python3 -c '
import json, sys
for s in json.load(sys.stdin):
    p = s.get("properties", {})
    if p.get("application.process.id") == sys.argv[1]:
        print("corked" if s.get("corked") else "running",
              p.get("media.role", "-"), p.get("application.name", "-"), p.get("application.icon_name", "-"))
' "$pid"
}
running() { streams | grep -c '^running' || true; }
options() {
  mkdir -p "$XDG_DATA_HOME/quorlx"
  printf '[%s]\nlaut=%s\nhund=0\nviel=0\nohne=0\nschnell=2\n' "$(id -un)" "$1" >"$XDG_DATA_HOME/quorlx/QuorlX.mrk"
}
start_game() { click 306 36; }
stop_game() { click 463 36; }

options 1
launch
sleep 3
[ "$(running)" = 0 ] || fail "a stream runs at rest, before any sound: $(streams)"

# The start button's sound, the countdown and the first tone, 1953 ms
# after the click: then the stream is there, and named.
start_game
sleep 2
seen=""
for _ in $(seq 40); do
  seen=$(streams | grep '^running' | head -n1 || true)
  [ -n "$seen" ] && break
  sleep 0.05
done
[ -n "$seen" ] || fail "no stream of the game while it plays"
[ "$seen" = "running game QuorlX org.quorlx.QuorlX" ] ||
  fail "the stream is not named as the game: role, name, icon are '${seen#running }'"
sleep 1
stop_game  # with the button sound
sleep 3
[ "$(running)" = 0 ] || fail "a stream runs at rest after the button sound: $(streams)"
close_window "$id" "$pid"
[ "$CLOSE_STATUS" = 0 ] || fail "quorlx did not end cleanly (status $CLOSE_STATUS)"

# Sound off: no stream at any time, at rest, in a game, at the close. The
# server reports every stream made on it, however short; only the game
# plays into it.
options 0
pactl subscribe >"$dir/silent-events.txt" 2>&1 &
E2E_PIDS+=($!)
sleep 0.5
launch
sleep 1.5
start_game
sleep 3
stop_game
sleep 1
close_window "$id" "$pid"
[ "$CLOSE_STATUS" = 0 ] || fail "quorlx did not end cleanly (status $CLOSE_STATUS)"
sleep 0.5
if grep -q "'new' on sink-input" "$dir/silent-events.txt"; then
  fail "with sound off the game opened a stream: $(grep sink-input "$dir/silent-events.txt" | head -3)"
fi
echo "PASS"
