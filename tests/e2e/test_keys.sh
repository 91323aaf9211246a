#!/usr/bin/env bash
# Keyboard play in the real window: Enter starts a game, and the digit of
# the field the computer lit scores a point; the window then shows what the
# headless backend composes after the same keys.
#   test_keys.sh QUORLX_BINARY SCRATCH_DIR
source "$(dirname "$0")/lib.sh"
start_program_test "$1" "$2"

"$scenario" --dump "$dir/idle.ppm" idle || fail "headless dump failed"
"$scenario" --dump "$dir/turn.ppm" key-turn || fail "headless dump failed"
"$scenario" --dump "$dir/point.ppm" key-point || fail "headless dump failed"
launch
# The pointer stays off the window: keys need no pointer on a field.
xdotool mousemove --sync 0 0
wait_for 10 region_is "$x" "$y" "$w" "$h" "$dir/idle.ppm" "$dir/window.png" || fail "the idle window differs"
xdotool windowactivate --sync "$id" 2>/dev/null || true

# The player's turn: the window as after Enter in the headless backend.
enter_and_find_lit "$dir/turn.ppm"
echo "the computer lit field $lit"

xdotool key $(( lit + 1 ))
# One point, and the computer's second turn played to its end.
wait_for 15 region_is "$x" "$y" "$w" "$h" "$dir/point.ppm" "$dir/window.png" ||
  fail "$(pixel_difference "$dir/window.png" "$dir/point.ppm") pixels differ from the player's turn with one point"
close_window "$id" "$pid"
[ "$CLOSE_STATUS" = 0 ] || fail "quorlx did not end cleanly (status $CLOSE_STATUS)"
echo "PASS"
