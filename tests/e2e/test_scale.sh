#!/usr/bin/env bash
# The window at --scale 2: twice as large in sharp 2 x 2 blocks, centred,
# with the pointer mapped back to window pixels, dragging and presses on
# the board as at scale 1.
#   test_scale.sh QUORLX_BINARY SCRATCH_DIR
E2E_SCREEN=1600x1000x24
source "$(dirname "$0")/lib.sh"
start_program_test "$1" "$2"

"$scenario" --dump "$dir/idle.ppm" idle || fail "headless dump failed"
launch "$bin" --scale 2
[ "$w" = 1000 ] && [ "$h" = 776 ] || fail "window is ${w}x${h}, not 1000x776"
[ "$x" = 300 ] && [ "$y" = 112 ] || fail "window at $x,$y, not centred at 300,112"

# Every window pixel is a 2 x 2 block: the blocks are uniform, and one
# pixel of each is the frame of scale 1.
wait_for 10 shown_in_blocks 2 "$dir/idle.ppm" ||
  fail "$(pixel_difference "$dir/unscaled.png" "$dir/idle.ppm") pixels differ from the scale-1 frame at half size"

# The cursor grows with the window: the arrow's 32 x 32 picture shows as
# 64 x 64 (the desktop's cursor image, asked through XFixes).
cursor_size() {
  python3 - <<'PY'
import ctypes
x11 = ctypes.CDLL("libX11.so.6"); xfixes = ctypes.CDLL("libXfixes.so.3")
class Image(ctypes.Structure):
    _fields_ = [("x", ctypes.c_short), ("y", ctypes.c_short), ("width", ctypes.c_ushort),
                ("height", ctypes.c_ushort), ("xhot", ctypes.c_ushort), ("yhot", ctypes.c_ushort)]
x11.XOpenDisplay.restype = ctypes.c_void_p
xfixes.XFixesGetCursorImage.restype = ctypes.POINTER(Image)
xfixes.XFixesGetCursorImage.argtypes = [ctypes.c_void_p]
image = xfixes.XFixesGetCursorImage(x11.XOpenDisplay(None)).contents
print(f"{image.width}x{image.height}")
PY
}
xdotool mousemove --sync $(( x + 900 )) $(( y + 700 )); sleep 0.2
xdotool mousemove --sync $(( x + 904 )) $(( y + 704 ))
arrow_is_doubled() { [ "$(cursor_size)" = 64x64 ]; }
wait_for 5 arrow_is_doubled || fail "the cursor is $(cursor_size), not 64x64"

# A left drag moves the window with the pointer, screen pixel for pixel.
xdotool mousemove --sync $(( x + 900 )) $(( y + 720 )); sleep 0.1
xdotool mousedown 1; sleep 0.1
xdotool mousemove --sync $(( x + 910 )) $(( y + 730 )); sleep 0.1
xdotool mousemove --sync $(( x + 930 )) $(( y + 740 )); sleep 0.2
xdotool mouseup 1
wait_for 10 window_at "$id" $(( x + 30 )) $(( y + 20 )) || fail "a drag did not move the window by 30, 20"
x=$(( x + 30 )); y=$(( y + 20 ))

# The start button at its doubled place starts a game; at the player's
# turn a press at the doubled place of the green field (window pixel
# 100, 130) presses that field: it lights, or the marker of a wrong press
# shows on it. The field's picture covers (69, 86) to (182, 198).
green() { import -window root -crop "226x224+$(( x + 138 ))+$(( y + 172 ))" +repage "$1" 2>/dev/null; }
xdotool mousemove --sync $(( x + 612 )) $(( y + 72 )); xdotool click 1
sleep 3
green "$dir/green-before.png"
sleep 0.5
green "$dir/green-still.png"
[ "$(pixel_difference "$dir/green-before.png" "$dir/green-still.png")" = 0 ] ||
  fail "the green field changes by itself on the player's turn"
xdotool mousemove --sync $(( x + 200 )) $(( y + 260 )); xdotool click 1
pressed() { green "$dir/green-after.png" && [ "$(pixel_difference "$dir/green-before.png" "$dir/green-after.png")" != 0 ]; }
wait_for 2 pressed || fail "a press at the green field's doubled place did not press it"
kill "$pid"
echo "PASS"
