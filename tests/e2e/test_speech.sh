#!/usr/bin/env bash
# Playing by ear in the real window: a speech server of the test's own
# (speech-dispatcher, its own configuration and socket) whose output module
# writes every phrase it is asked to say, with its time, to a file. Without
# --sprechen and without a screen reader the game loads no speech library
# and never connects; with it, a game by keys says its phrases in order
# and none while the computer plays; a server that goes away leaves the
# game playing, said once; a screen reader on (the accessibility bus says
# so) makes the game speak without the option.
#   test_speech.sh QUORLX_BINARY SCRATCH_DIR
source "$(dirname "$0")/lib.sh"
command -v speech-dispatcher >/dev/null || skip "no speech-dispatcher"
start_program_test "$1" "$2"
"$scenario" --dump "$dir/turn.ppm" key-turn || fail "headless dump failed"

# The server: every phrase becomes a line "SECONDS TEXT" of said.txt. Its
# audio goes nowhere (libao's null driver): the module speaks by writing.
spd="$dir/speechd"
mkdir -p "$spd/conf/modules" "$spd/log"
said="$spd/said.txt"
: >"$said"
cat >"$spd/conf/speechd.conf" <<CONF
AddModule "recorder" "sd_generic" "recorder.conf"
DefaultModule recorder
DefaultLanguage "de"
AudioOutputMethod "libao"
LogLevel 4
LogDir "$spd/log"
CONF
cat >"$spd/conf/modules/recorder.conf" <<CONF
GenericExecuteSynth "printf '%s %s\\\\n' \\"\$(date +%s.%N)\\" \\"\$DATA\\" >> $said"
AddVoice "de" "male1" "recorder"
GenericLanguage "de" "de" "utf-8"
CONF
echo "default_driver=null" >"$spd/.libao"
export SPEECHD_ADDRESS="unix_socket:$spd/socket"
start_speech_server() {
  HOME="$spd" speech-dispatcher -s -t 0 -c unix_socket -S "$spd/socket" -C "$spd/conf" \
    -m /usr/lib/speech-dispatcher-modules -L "$spd/log" -P "$spd/pid" >>"$spd/server.out" 2>&1 &
  SPD_PID=$!
  E2E_PIDS+=($SPD_PID)
  wait_for 10 test -S "$spd/socket" || fail "the speech server did not start: $(cat "$spd/server.out")"
}
start_speech_server
clients() { grep -c "Adding client on fd" "$spd/log/speech-dispatcher.log" || true; }

# The phrases said so far, one a line, without their times.
phrases() { cut -d' ' -f2- "$said"; }

# --- Without --sprechen: no library, no connection, a game as ever.
launch
xdotool windowactivate --sync "$id" 2>/dev/null || true
xdotool key Return
sleep 3
grep -q libspeechd "/proc/$pid/maps" && fail "the game loaded libspeechd without being asked to"
xdotool key Escape
sleep 0.5
[ "$(clients)" = 0 ] || fail "the game connected to the speech server without being asked to"
[ -s "$said" ] && fail "something was said without --sprechen: $(cat "$said")"
grep -q "Activating service" "$dir/bus.log" && fail "asking for a screen reader started a service: $(cat "$dir/bus.log")"
close_window "$id" "$pid"

# --- With --sprechen: a point in level 1, a wrong press in level 2, the
# name entry, the name.
launch "$bin" --sprechen
xdotool windowactivate --sync "$id" 2>/dev/null || true
# The window shows the player's turn as ever.
enter_and_find_lit "$dir/turn.ppm"
wait_for 10 grep -q "Du bist dran" "$said" || fail "no turn was said: $(phrases)"
xdotool key $(( lit + 1 ))
turns() { [ "$(grep -c "Du bist dran" "$said")" = "$1" ]; }
wait_for 15 turns 2 || fail "level 2 was not said: $(phrases)"
xdotool key $(( (lit + 1) % 4 + 1 ))
wait_for 15 grep -q "gib deinen Namen ein" "$said" || fail "the name entry was not said: $(phrases)"
xdotool type --delay 50 "Ohr"
xdotool key Return
wait_for 10 grep -q "001 Ohr" "$XDG_DATA_HOME/quorlx/QuorlX.mrk" || fail "the name was not stored"

want="Computer
Achtung
Stufe 1
Du bist dran
1
Computer
Stufe 2
Du bist dran
Leider falsch
Platz 1 mit 1 Punkt: gib deinen Namen ein"
[ "$(phrases)" = "$want" ] || fail "the phrases differ: $(phrases | tr '\n' '|')"

# None while the computer plays: level k's playback ("Langsam": k fields
# of 325 ms with 466 ms between) ends as "Stufe k" is said.
awk -v d=0.05 '
  { t[NR] = $1; $1 = ""; p[NR] = substr($0, 2) }
  END {
    for (i = 1; i <= NR; i++) {
      if (p[i] !~ /^Stufe /) continue
      k = substr(p[i], 7) + 0
      from = t[i] - (k * 0.325 + (k - 1) * 0.466)
      for (j = 1; j < i; j++)
        if (t[j] > from + d && t[j] < t[i] - d) { print "during the playback of level " k ": " p[j]; bad = 1 }
    }
    exit bad
  }' "$said" || fail "a phrase came during the computer's playback"
grep -q libspeechd "/proc/$pid/maps" || fail "the speaking game has not loaded libspeechd"

# The server goes away: the game plays on silently, and says so once.
kill "$SPD_PID"
wait "$SPD_PID" 2>/dev/null || true
xdotool key Return
sleep 3
xdotool key Escape
xdotool key Return
sleep 3
kill -0 "$pid" 2>/dev/null || fail "the game ended when the speech server went away"
[ "$(grep -c "quorlx: no speech" "$dir/quorlx.log")" = 1 ] ||
  fail "the lost server is not said once: $(cat "$dir/quorlx.log")"
close_window "$id" "$pid"
[ "$CLOSE_STATUS" = 0 ] || fail "quorlx did not end cleanly (status $CLOSE_STATUS)"

# --- A screen reader is on: the game speaks without the option.
/usr/bin/python3 "$(dirname "$0")/a11y_bus.py" >>"$dir/a11y.log" 2>&1 &
E2E_PIDS+=($!)
# Asked whether the name has an owner, so that the bus starts no service.
a11y_up() {
  dbus-send --session --print-reply --dest=org.freedesktop.DBus /org/freedesktop/DBus \
    org.freedesktop.DBus.NameHasOwner string:org.a11y.Bus 2>/dev/null | grep -q "boolean true"
}
wait_for 10 a11y_up || fail "the accessibility bus did not start: $(cat "$dir/a11y.log")"
start_speech_server
: >"$said"
launch
xdotool windowactivate --sync "$id" 2>/dev/null || true
xdotool key Return
wait_for 10 grep -q "Achtung" "$said" || fail "with a screen reader on nothing was said: $(phrases)"
xdotool key Escape
close_window "$id" "$pid"
echo "PASS"
