#!/usr/bin/env bash
# A real window through the SDL backend shows exactly what the headless
# backend composes for the same controls.
#   test_layer_window.sh QUORLX_BINARY SCRATCH_DIR
source "$(dirname "$0")/lib.sh"
bin_dir="$(dirname "$1")"
dir="$2"
demo="$bin_dir/e2e_layer_demo"
start_x "$dir"

"$demo" --dump "$dir/headless.ppm" || fail "headless dump failed"
"$demo" >"$dir/demo.log" 2>&1 &
pid=$!
E2E_PIDS+=($pid)
id=$(wait_window "QuorlX layer demo") || fail "no window"
sleep 0.5
read -r x y w h < <(window_geometry "$id")
[ "$w" = 300 ] && [ "$h" = 200 ] || fail "window is ${w}x${h}, not 300x200"
# Centred on the 1024x768 screen, without a frame.
[ "$x" = 362 ] && [ "$y" = 284 ] || fail "window at $x,$y, not centred at 362,284"
wait_for 10 region_is "$x" "$y" "$w" "$h" "$dir/headless.ppm" "$dir/window.png" ||
  fail "$(pixel_difference "$dir/window.png" "$dir/headless.ppm") pixels differ between the real window and the headless frame"

close_window "$id" "$pid"
[ "$CLOSE_STATUS" = 0 ] || fail "demo exited with $CLOSE_STATUS"
echo "PASS"
