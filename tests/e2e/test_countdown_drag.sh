#!/usr/bin/env bash
# A drag of the window during the "ACHTUNG" countdown holds the countdown
# only until the mouse is released: released after the countdown's time,
# with nothing else touched, the computer's first turn follows at once and
# the player's turn begins, as the headless frame of that state shows.
#   test_countdown_drag.sh QUORLX_BINARY SCRATCH_DIR
source "$(dirname "$0")/lib.sh"
start_program_test "$1" "$2"

"$scenario" --dump "$dir/turn.ppm" player-turn || fail "headless dump failed"
launch
x0=$x; y0=$y

# Start, then at once press on the background left of the board and drag.
xdotool mousemove --sync $(( x + 306 )) $(( y + 36 )); xdotool click 1
xdotool mousemove --sync $(( x + 25 )) $(( y + 250 )); xdotool mousedown 1
for _ in 1 2 3; do sleep 0.1; xdotool mousemove_relative --sync -- -4 -3; done
# Released well after the 1953 ms of the countdown.
sleep 2.5
xdotool mouseup 1
released=$(date +%s%N)
wait_for 10 window_at "$id" $(( x0 - 12 )) $(( y0 - 9 )) ||
  fail "the window is at $(window_geometry "$id"), not dragged by (-12, -9)"
read -r x y w h < <(window_geometry "$id")
# 620 ms of rest and one tone of 325 ms after the release; a stalled
# countdown would wait for the next input and never get there.
wait_for 10 region_is "$x" "$y" "$w" "$h" "$dir/turn.ppm" "$dir/window.png" ||
  fail "no player's turn: $(pixel_difference "$dir/window.png" "$dir/turn.ppm") pixels differ"
took=$(( ($(date +%s%N) - released) / 1000000 ))
echo "player's turn ${took} ms after the release"
[ "$took" -lt 4000 ] || fail "the player's turn came ${took} ms after the release"

xdotool mousemove --sync $(( x + 463 )) $(( y + 36 )); xdotool click 1
close_window "$id" "$pid"
[ "$CLOSE_STATUS" = 0 ] || fail "quorlx did not end cleanly (status $CLOSE_STATUS)"
echo "PASS"
