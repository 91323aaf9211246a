#!/usr/bin/env bash
# A drag of the window keeps the point that was pressed exactly under the
# pointer: quick small steps, single pixels and large steps, in both
# directions, move the window by exactly the pointer's way.
#   test_drag.sh QUORLX_BINARY SCRATCH_DIR
source "$(dirname "$0")/lib.sh"
start_program_test "$1" "$2"

launch
gx=450; gy=360                       # the grab point: the background, bottom right
xdotool mousemove --sync $(( x + gx )) $(( y + gy ))
xdotool mousedown 1
sleep 0.2
ex=$x; ey=$y                         # where the window must be
steps() {  # steps COUNT DX DY: COUNT quick steps of (DX, DY)
  local i
  for (( i = 0; i < $1; i++ )); do xdotool mousemove_relative --sync -- "$2" "$3"; done
  ex=$(( ex + $1 * $2 )); ey=$(( ey + $1 * $3 ))
  wait_for 10 window_at "$id" "$ex" "$ey" ||
    fail "after $1 steps of ($2, $3): the window is at $(window_geometry "$id" | cut -d' ' -f1,2), not at $ex $ey"
  eval "$(xdotool getmouselocation --shell)"
  [ "$X" = $(( ex + gx )) ] && [ "$Y" = $(( ey + gy )) ] ||
    fail "after $1 steps of ($2, $3): the pointer is at $X $Y, the grab point at $(( ex + gx )) $(( ey + gy ))"
}
steps 5 -8 -6
steps 20 1 0
steps 20 0 -1
steps 3 60 45
steps 3 -70 -50
steps 5 8 6
xdotool mouseup 1
sleep 0.3
window_at "$id" "$ex" "$ey" || fail "the window moved on after the release"
close_window "$id" "$pid"
[ "$CLOSE_STATUS" = 0 ] || fail "quorlx did not end cleanly (status $CLOSE_STATUS)"
echo "PASS"
