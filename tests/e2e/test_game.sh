#!/usr/bin/env bash
# A game in the real window: the start button runs the countdown and the
# computer's first turn, the player's turn begins, the stop button ends the
# game at once and the window is idle again, exactly as the headless
# backend composes it after the same clicks.
#   test_game.sh QUORLX_BINARY SCRATCH_DIR
source "$(dirname "$0")/lib.sh"
start_program_test "$1" "$2"

"$scenario" --dump "$dir/stopped.ppm" stopped || fail "headless dump failed"
"$scenario" --dump "$dir/idle.ppm" idle || fail "headless dump failed"
launch
wait_for 10 region_is "$x" "$y" "$w" "$h" "$dir/idle.ppm" "$dir/window.png" || fail "the idle window differs"

# The "ACHTUNG" countdown shows over the board.
xdotool mousemove --sync $(( x + 306 )) $(( y + 36 )); xdotool click 1
convert "$dir/idle.ppm" -crop 198x46+87+177 +repage "$dir/idle-board.png"
changed() { ! region_is $(( x + 87 )) $(( y + 177 )) 198 46 "$dir/idle-board.png" "$dir/achtung.png"; }
wait_for 5 changed || fail "no countdown over the board"

# The player's turn comes 1953 ms plus one tone after the click: then stop.
sleep 3
xdotool mousemove --sync $(( x + 463 )) $(( y + 36 )); xdotool click 1
wait_for 10 region_is "$x" "$y" "$w" "$h" "$dir/stopped.ppm" "$dir/window.png" ||
  fail "$(pixel_difference "$dir/window.png" "$dir/stopped.ppm") pixels differ from the stopped game"
close_window "$id" "$pid"
[ "$CLOSE_STATUS" = 0 ] || fail "quorlx did not end cleanly (status $CLOSE_STATUS)"
echo "PASS"
