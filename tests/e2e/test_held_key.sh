#!/usr/bin/env bash
# A key held down through the failure display and through the win display
# in the real window, with the X server repeating it: the list opens with
# an empty name field (the window equals the headless frame of the list
# after that score), and the name typed after the release, that key
# first, is stored as typed.
#   test_held_key.sh QUORLX_BINARY SCRATCH_DIR
source "$(dirname "$0")/lib.sh"
start_program_test "$1" "$2"
file="$XDG_DATA_HOME/quorlx/QuorlX.mrk"

"$scenario" --dump "$dir/turn.ppm" key-turn || fail "headless dump failed"
"$scenario" --dump "$dir/point.ppm" key-point || fail "headless dump failed"
"$scenario" --dump "$dir/entry.ppm" list-after:1 || fail "headless dump failed"
xset r on
xset r rate 300 30
launch
xdotool mousemove --sync 0 0
xdotool windowactivate --sync "$id" 2>/dev/null || true

enter_and_find_lit "$dir/turn.ppm"
# One point; level 2 begins with the same field, so any other one is wrong.
xdotool key $(( lit + 1 ))
wait_for 15 region_is "$x" "$y" "$w" "$h" "$dir/point.ppm" "$dir/window.png" ||
  fail "$(pixel_difference "$dir/window.png" "$dir/point.ppm") pixels differ from the player's turn with one point"
wrong=$(( (lit + 1) % 4 + 1 ))
# Held through "LEIDER" (about 3.6 s) and on over the open list.
xdotool keydown "$wrong"
sleep 6
xdotool keyup "$wrong"
wait_for 10 region_is "$x" "$y" "$w" "$h" "$dir/entry.ppm" "$dir/window.png" ||
  fail "$(pixel_difference "$dir/window.png" "$dir/entry.ppm") pixels differ from the list with an empty name field"
cp "$dir/window.png" "$dir/list-after-held-key.png"
xdotool type --delay 80 "${wrong}zoe"
xdotool key Return
stored() { grep -q '^b1=' "$file" 2>/dev/null; }
wait_for 10 stored || fail "nothing was stored"
grep -q "^b1=001 ${wrong}zoe\$" "$file" || fail "rank 1 is not '001 ${wrong}zoe': $(grep '^b1=' "$file")"
close_window "$id" "$pid"
[ "$CLOSE_STATUS" = 0 ] || fail "quorlx did not end cleanly (status $CLOSE_STATUS)"

# Through "GEWONNEN": a game on the player's turn with 90 points and the
# green field due (the scenario), its key 1 held down.
rm -f "$file"
"$scenario" --dump "$dir/turn-green.ppm" player-turn || fail "headless dump failed"
"$scenario" --dump "$dir/won.ppm" list-after:91 || fail "headless dump failed"
launch "$scenario" turn-green:90
wait_for 10 region_is "$x" "$y" "$w" "$h" "$dir/turn-green.ppm" "$dir/window.png" ||
  fail "$(pixel_difference "$dir/window.png" "$dir/turn-green.ppm") pixels differ from the player's turn"
xdotool keydown 1
sleep 6
xdotool keyup 1
wait_for 10 region_is "$x" "$y" "$w" "$h" "$dir/won.ppm" "$dir/window.png" ||
  fail "$(pixel_difference "$dir/window.png" "$dir/won.ppm") pixels differ from the list of a win with an empty name field"
cp "$dir/window.png" "$dir/list-after-held-win.png"
xdotool type --delay 80 "1zoe"
xdotool key Return
wait_for 10 stored || fail "nothing was stored after the win"
grep -q '^b1=091 1zoe$' "$file" || fail "rank 1 is not '091 1zoe': $(grep '^b1=' "$file")"
close_window "$id" "$pid"
[ "$CLOSE_STATUS" = 0 ] || fail "the scenario window did not end cleanly (status $CLOSE_STATUS)"
echo "PASS"
