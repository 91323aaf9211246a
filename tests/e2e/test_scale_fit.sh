#!/usr/bin/env bash
# A scale whose window does not fit the screen's usable area is lowered to
# the largest that fits, with one line on stderr, and the pointer and the
# cursor follow the lowered scale; a window that fits lies wholly inside
# the usable area, also where a panel takes the top of the screen.
#   test_scale_fit.sh QUORLX_BINARY SCRATCH_DIR
E2E_SCREEN=1280x1024x24
source "$(dirname "$0")/lib.sh"
start_program_test "$1" "$2"

"$scenario" --dump "$dir/idle.ppm" idle || fail "headless dump failed"
"$scenario" --dump "$dir/turn.ppm" player-turn || fail "headless dump failed"

# --scale 4 (2000 x 1552) and 3 (1500 x 1164) are too large for the screen:
# scale 2, centred.
launch "$bin" --scale 4
[ "$w" = 1000 ] && [ "$h" = 776 ] || fail "window is ${w}x${h}, not 1000x776"
[ "$x" = 140 ] && [ "$y" = 124 ] || fail "window at $x,$y, not centred at 140,124"
said() { said_besides_keeper "$dir/quorlx.log"; }
[ "$(said | grep -c .)" = 1 ] && said | grep -q -- "--scale 4 .* shown at --scale 2" ||
  fail "not one line on stderr about the lowered scale: $(cat "$dir/quorlx.log")"
wait_for 10 shown_in_blocks 2 "$dir/idle.ppm" ||
  fail "$(pixel_difference "$dir/unscaled.png" "$dir/idle.ppm") pixels differ from the idle frame in 2 x 2 blocks"
# The start button at its place at scale 2 starts a game, which comes to
# the player's turn as it does headless.
click 612 72
xdotool mousemove --sync $(( x + 900 )) $(( y + 720 ))
wait_for 10 shown_in_blocks 2 "$dir/turn.ppm" ||
  fail "$(pixel_difference "$dir/unscaled.png" "$dir/turn.ppm") pixels differ from the player's turn in 2 x 2 blocks"
kill "$pid"; wait "$pid" 2>/dev/null || true

# A panel holds the top 200 rows: the usable area is 1280 x 824. --scale 2
# fits it and is kept, silently; centred on the screen its top would lie
# under the panel (y 124), so it goes down to the panel's edge.
xlogo -name panel -geometry 1280x150+0+0 >/dev/null 2>&1 &
E2E_PIDS+=($!)
panel=$(wait_window panel) || fail "no panel window"
xprop -id "$panel" -f _NET_WM_STRUT 32c -set _NET_WM_STRUT "0,0,200,0"
workarea() { [[ "$(xprop -root _NET_WORKAREA)" == *"= 0, 200, 1280, 824,"* ]]; }
wait_for 10 workarea || fail "the panel did not take its rows: $(xprop -root _NET_WORKAREA)"
: >"$dir/quorlx.log"
launch "$bin" --scale 2
[ "$w" = 1000 ] && [ "$h" = 776 ] || fail "window is ${w}x${h}, not 1000x776"
[ "$x" = 140 ] && [ "$y" = 200 ] || fail "window at $x,$y, not at 140,200 below the panel"
[ -z "$(said)" ] || fail "stderr: $(cat "$dir/quorlx.log")"
wait_for 10 shown_in_blocks 2 "$dir/idle.ppm" ||
  fail "$(pixel_difference "$dir/unscaled.png" "$dir/idle.ppm") pixels differ from the idle frame in 2 x 2 blocks"
kill "$pid"
echo "PASS"
