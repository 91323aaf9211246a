#!/usr/bin/env bash
# A message box is modal over the window: clicks made on the window while
# the box of a refused write is open are dropped, so after OK no second
# write is tried and no second box opens.
#   test_message_box.sh QUORLX_BINARY SCRATCH_DIR
source "$(dirname "$0")/lib.sh"
start_program_test "$1" "$2"
file="$XDG_DATA_HOME/quorlx/QuorlX.mrk"
mkdir -p "$file"                     # a folder in the file's place: every write is refused
# The box is a window "QuorlX" of its own (named through its _NET_WM_NAME).
boxes() { xwininfo -root -tree 2>/dev/null | grep -c '"QuorlX": ()' || true; }
boxes_are() { [ "$(boxes)" = "$1" ]; }

launch "$scenario" list-after:30
xdotool windowactivate --sync "$id" 2>/dev/null || true
xdotool type --delay 50 'jo'
xdotool key Return                   # refused: the box opens
wait_for 10 boxes_are 1 || fail "no message box"
# Two clicks on the list's confirm button, below the box.
xdotool mousemove --sync $(( x + 250 )) $(( y + 342 )); xdotool click 1; sleep 0.2; xdotool click 1
sleep 0.3
read -r bw bh bx by < <(xwininfo -root -tree | sed -n 's/.*"QuorlX": ()  *\([0-9]*\)x\([0-9]*\)+[-0-9]*+[-0-9]*  *+\([0-9]*\)+\([0-9]*\).*/\1 \2 \3 \4/p' | head -n1)
[ -n "$by" ] || fail "the box's place is unknown"
xdotool mousemove --sync $(( bx + bw / 2 )) $(( by + bh - 40 )); xdotool click 1   # its OK
wait_for 10 boxes_are 0 || fail "the box is still there after OK, or another opened at once"
sleep 1
boxes_are 0 || fail "a click made under the box was replayed: another box opened"
kill "$pid"
echo "PASS"
