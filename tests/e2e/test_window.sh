#!/usr/bin/env bash
# The real main window under Xvfb with a window manager: its size, place
# and pixels, dragging, minimising and closing.
#   test_window.sh QUORLX_BINARY SCRATCH_DIR
source "$(dirname "$0")/lib.sh"
start_program_test "$1" "$2"

"$scenario" --dump "$dir/headless.ppm" idle || fail "headless dump failed"
launch
[ "$w" = 500 ] && [ "$h" = 388 ] || fail "window is ${w}x${h}, not 500x388"
[ "$x" = 262 ] && [ "$y" = 190 ] || fail "window at $x,$y, not centred at 262,190"
extents=$(xprop -id "$id" _NET_FRAME_EXTENTS 2>/dev/null || true)
case "$extents" in *"0, 0, 0, 0"*|*"not found"*|"") ;; *) fail "the window has a frame: $extents" ;; esac

icon=$(xprop -id "$id" _NET_WM_ICON 2>/dev/null || true)
[[ "$icon" == *"Icon (48 x 48)"* ]] || fail "the window has no 48x48 icon"
class=$(xprop -id "$id" WM_CLASS 2>/dev/null || true)
[[ "$class" == *'"quorlx"'* ]] || fail "the window's class is not quorlx: $class"

wait_for 10 region_is "$x" "$y" "$w" "$h" "$dir/headless.ppm" "$dir/window.png" ||
  fail "$(pixel_difference "$dir/window.png" "$dir/headless.ppm") pixels differ between the real window and the headless frame"

drag() {  # drag BUTTON FROM_X FROM_Y (window coordinates) by 30, 20
  local b="$1" fx=$(( x + $2 )) fy=$(( y + $3 ))
  xdotool mousemove --sync "$fx" "$fy"; sleep 0.1
  xdotool mousedown "$b"; sleep 0.1
  xdotool mousemove --sync $(( fx + 10 )) $(( fy + 5 )); sleep 0.1
  xdotool mousemove --sync $(( fx + 30 )) $(( fy + 20 )); sleep 0.2
  xdotool mouseup "$b"
}

# A right drag on the background leaves the window where it is.
drag 3 450 360
sleep 0.5
window_at "$id" "$x" "$y" || fail "a right drag moved the window"

# A left drag moves it with the pointer.
drag 1 450 360
wait_for 10 window_at "$id" $(( x + 30 )) $(( y + 20 )) || fail "a left drag did not move the window by 30, 20 but to $(window_geometry "$id")"
x=$(( x + 30 )); y=$(( y + 20 ))

# The minimise button hides the window; activating it brings it back.
minimised() { local st; st=$(xprop -id "$id" _NET_WM_STATE WM_STATE 2>/dev/null || true); [[ "$st" == *HIDDEN* || "$st" == *Iconic* ]]; }
shown() { xdotool search --onlyvisible --name "^Lurben$" >/dev/null; }
xdotool mousemove --sync $(( x + 428 )) $(( y + 36 )); xdotool click 1
wait_for 10 minimised || fail "not minimised"
xdotool windowactivate "$id" 2>/dev/null || xdotool windowmap "$id"
wait_for 10 shown || fail "not restored"

# The close button ends the program with status 0.
read -r x y _ _ < <(window_geometry "$id")
xdotool mousemove --sync $(( x + 463 )) $(( y + 36 )); xdotool click 1
gone() { ! kill -0 "$pid" 2>/dev/null; }
wait_for 10 gone || fail "quorlx did not end"
status=0; wait "$pid" || status=$?
[ "$status" = 0 ] || fail "quorlx exited with $status"
echo "PASS"
