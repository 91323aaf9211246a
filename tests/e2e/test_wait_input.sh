#!/usr/bin/env bash
# Input made during an end display in the real window: a click during the
# failure display's sleep reaches the button it was aimed at once the sleep
# is over (close ends the program, minimise minimises), though the best
# list covers the buttons by then; keys typed during a display and the
# options button after a stop never reach the list, which opens on top with
# an empty name field.
#   test_wait_input.sh QUORLX_BINARY SCRATCH_DIR
source "$(dirname "$0")/lib.sh"
start_program_test "$1" "$2"
file="$XDG_DATA_HOME/quorlx/QuorlX.mrk"
now_ms() { echo $(( $(date +%s%N) / 1000000 )); }
visible() { xdotool search --onlyvisible --name '^Lurben$' >/dev/null 2>&1; }
minimised() { local st; st=$(xprop -id "$id" _NET_WM_STATE WM_STATE 2>/dev/null || true); [[ "$st" == *HIDDEN* || "$st" == *Iconic* ]]; }
same_as() {  # same_as PPM NAME: the whole window equals the headless frame
  wait_for 10 region_is "$x" "$y" "$w" "$h" "$1" "$dir/$2.png" ||
    fail "$2: $(pixel_difference "$dir/$2.png" "$1") pixels differ from the headless frame"
}
# Sleeps until MS after T0 (ms).
sleep_until() { local left=$(( $1 + $2 - $(now_ms) )); [ "$left" -le 0 ] || sleep "$(awk -v l="$left" 'BEGIN { printf "%.3f", l / 1000 }')"; }
# Starts the game on the player's turn with the green field due (and N
# points, when given) and presses the field at window point X Y; T0 is the
# time of the press.
play_and_press() {  # play_and_press SCENARIO X Y
  launch "$scenario" "$1"
  same_as "$dir/turn.ppm" "turn-$1"
  xdotool mousemove --sync $(( x + $2 )) $(( y + $3 ))
  T0=$(now_ms)
  xdotool click 1
}

"$scenario" --dump "$dir/turn.ppm" player-turn || fail "headless dump failed"

# After the wrong press: the error sound (410 ms), three flashes (750 ms),
# then "LEIDER" for 2400 ms in one sleep; a close click in that sleep.
sleep_end=$(( 410 + 750 + 2400 ))
play_and_press turn-green 245 149
sleep_until "$T0" 2000
visible || fail "the window went away before the close click"
screenshot "$dir/leider.png"
click 463 36
# The window goes when the close sound (62 ms) has been heard; the
# program ends right after.
gone=""
while [ $(( $(now_ms) - T0 )) -lt 8000 ]; do
  if ! kill -0 "$pid" 2>/dev/null || ! visible; then gone=$(( $(now_ms) - T0 )); break; fi
  sleep 0.005
done
[ -n "$gone" ] || fail "the close click during LEIDER did not end the program"
wait_for 5 bash -c "! kill -0 $pid 2>/dev/null" || fail "the window went, but the program still runs"
ended=$(( $(now_ms) - T0 ))
echo "close click during LEIDER: the window went ${gone} ms after the wrong press, the program ended by ${ended} ms (the sleep ends at ${sleep_end})"
[ "$gone" -ge $(( sleep_end - 100 )) ] || fail "the window went at ${gone} ms, before the sleep's end at ${sleep_end}"
[ "$gone" -le $(( sleep_end + 100 )) ] || fail "the window went ${gone} ms after the press, more than 100 ms after the sleep's end"
status=0; wait "$pid" || status=$?
[ "$status" = 0 ] || fail "the program ended with status $status"

# A minimise click in that sleep minimises once the sleep is over.
play_and_press turn-green 245 149
sleep_until "$T0" 2000
click 428 36
sleep_until "$T0" $(( sleep_end - 300 ))
minimised && fail "the window minimised during the sleep"
wait_for 3 minimised || fail "the minimise click during LEIDER did not minimise the window"
close_window "$id" "$pid"

# Digits and Enter typed during LEIDER do not become the name: the list
# opens with the game's 5 points and an empty name field, nothing saved
# until a name is typed and confirmed.
"$scenario" --dump "$dir/list5.ppm" list-after:5 || fail "headless dump failed"
play_and_press turn-green:5 245 149
sleep_until "$T0" 2000
xdotool type --delay 30 123
xdotool key Return
sleep_until "$T0" $(( sleep_end + 300 ))
same_as "$dir/list5.ppm" list-after-loss
[ ! -e "$file" ] || ! grep -q '^b1=' "$file" || fail "the list was saved unasked: $(cat "$file")"
xdotool type --delay 50 zoe
xdotool key Return
wait_for 10 grep -q '^b1=005 Zoe$' "$file" || fail "rank 1 is not '005 Zoe': $(cat "$file" 2>/dev/null)"
close_window "$id" "$pid"

# A win (the green field makes 91 points), stopped with Escape 0.6 s into
# the display, the options button clicked at 1.0 s: the display runs to its
# end and its list opens on top, no options panel over or under it.
rm -f "$file"
"$scenario" --dump "$dir/list91.ppm" list-after:91 || fail "headless dump failed"
play_and_press turn-green:90 128 146
sleep_until "$T0" 600
xdotool key Escape
sleep_until "$T0" 1000
click 358 36
sleep_until "$T0" 2000
screenshot "$dir/gewonnen.png"
sleep_until "$T0" 4200
same_as "$dir/list91.ppm" list-after-win
screenshot "$dir/list-after-win-full.png"
close_window "$id" "$pid"
echo "PASS"
