#!/usr/bin/env bash
# Picture buttons in the real window: a press on the start button shows its
# down picture and a release away from it its up picture again, and a
# disabled options button shows its grey face.
#   test_buttons.sh QUORLX_BINARY SCRATCH_DIR
source "$(dirname "$0")/lib.sh"
start_program_test "$1" "$2"

region() {  # region PICTURE X Y W H OUT
  convert "$1" -crop "${4}x${5}+${2}+${3}" +repage "$6"
}

# The start button held down.
"$scenario" --dump "$dir/pressed.ppm" strt-pressed || fail "headless dump failed"
"$scenario" --dump "$dir/idle.ppm" idle || fail "headless dump failed"
launch
region "$dir/pressed.ppm" 272 20 68 33 "$dir/want-strt-down.png"
region "$dir/idle.ppm" 272 20 68 33 "$dir/want-strt-up.png"
[ "$(pixel_difference "$dir/want-strt-down.png" "$dir/want-strt-up.png")" != 0 ] || fail "the down picture looks like the up picture"
xdotool mousemove --sync $(( x + 306 )) $(( y + 36 ))
xdotool mousedown 1
wait_for 10 region_is $(( x + 272 )) $(( y + 20 )) 68 33 "$dir/want-strt-down.png" "$dir/real-strt-down.png" ||
  fail "the pressed start button differs"
# Released away from the button: it comes up and starts no game.
xdotool mousemove --sync $(( x + 306 )) $(( y + 90 ))
xdotool mouseup 1
wait_for 10 region_is $(( x + 272 )) $(( y + 20 )) 68 33 "$dir/want-strt-up.png" "$dir/real-strt-up.png" ||
  fail "the released start button differs"
close_window "$id" "$pid"
[ "$CLOSE_STATUS" = 0 ] || fail "quorlx did not end cleanly (status $CLOSE_STATUS)"

# The options button disabled, in a real window of the same form.
"$scenario" --dump "$dir/disabled.ppm" werk-disabled || fail "headless dump failed"
launch "$scenario" werk-disabled
wait_for 10 region_is "$x" "$y" "$w" "$h" "$dir/disabled.ppm" "$dir/real-disabled.png" ||
  fail "the window with werk disabled differs"
region "$dir/disabled.ppm" 342 20 33 33 "$dir/werk-grey.png"
region "$dir/idle.ppm" 342 20 33 33 "$dir/werk-normal.png"
[ "$(pixel_difference "$dir/werk-grey.png" "$dir/werk-normal.png")" != 0 ] || fail "the disabled werk shows its normal face"
close_window "$id" "$pid"
[ "$CLOSE_STATUS" = 0 ] || fail "the scenario window did not end cleanly (status $CLOSE_STATUS)"
echo "PASS"
