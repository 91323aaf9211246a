#!/usr/bin/env bash
# Closing the window during a game (Alt+F4 through the window manager)
# ends the program at once, in the middle of the failure display too: the
# window goes away right after the close, no best list opens, status 0.
#   test_close.sh QUORLX_BINARY SCRATCH_DIR
source "$(dirname "$0")/lib.sh"
start_program_test "$1" "$2"
now_ms() { echo $(( $(date +%s%N) / 1000000 )); }
visible() { xdotool search --onlyvisible --name '^Lurben$' >/dev/null 2>&1; }

# Sends Alt+F4 and measures until the window is gone and the program has
# ended: GONE_MS, EXIT_MS, CLOSE_STATUS. On a busy machine the window
# manager now and then loses the key; when the window still shows 3 s
# later (longer than any wait of the game, so a program that holds the
# close still fails), the key is sent again and the times count from it.
close_and_time() {
  local t0 try
  GONE_MS=""
  for try in 1 2 3 4; do
    xdotool windowactivate --sync "$id" 2>/dev/null || true
    t0=$(now_ms)
    xdotool key alt+F4
    while [ $(( $(now_ms) - t0 )) -lt 3000 ]; do
      if ! visible; then GONE_MS=$(( $(now_ms) - t0 )); break 2; fi
      sleep 0.01
    done
    kill -0 "$pid" 2>/dev/null || { GONE_MS=$(( $(now_ms) - t0 )); break; }
  done
  CLOSE_STATUS=0
  while kill -0 "$pid" 2>/dev/null && [ $(( $(now_ms) - t0 )) -lt 5000 ]; do sleep 0.01; done
  EXIT_MS=$(( $(now_ms) - t0 ))
  if kill -0 "$pid" 2>/dev/null; then
    kill -0 "$OPENBOX_PID" 2>/dev/null || fail "openbox is gone: $(cat "$dir/openbox.log")"
    fail "the program still runs ${EXIT_MS} ms after alt+F4 (window gone after ${GONE_MS:-never} ms)"
  fi
  wait "$pid" || CLOSE_STATUS=$?
}

check_close() {  # check_close WHAT
  [ -n "$GONE_MS" ] || fail "$1: the window did not go away"
  echo "$1: window gone after ${GONE_MS} ms, program ended after ${EXIT_MS} ms"
  [ "$CLOSE_STATUS" = 0 ] || fail "$1: status $CLOSE_STATUS"
  # The display still had 2 s and more to run; a close that waits for it
  # takes that long.
  [ "$GONE_MS" -lt 1500 ] || fail "$1: the window stayed ${GONE_MS} ms after the close"
}

# The failure display: the green field is due, the red one is pressed
# once the player's turn has come.
"$scenario" --dump "$dir/turn.ppm" player-turn || fail "headless dump failed"
launch "$scenario" turn-green
wait_for 10 region_is "$x" "$y" "$w" "$h" "$dir/turn.ppm" "$dir/turn.png" ||
  fail "no player's turn: $(pixel_difference "$dir/turn.png" "$dir/turn.ppm") pixels differ"
xdotool mousemove --sync $(( x + 245 )) $(( y + 149 )); xdotool click 1
# The error sound and the flashing take about 1.2 s, then "LEIDER" stays
# for 2.4 s, followed by the best list.
sleep 1.6
visible || fail "the window went away before the close"
screenshot "$dir/leider.png"
close_and_time
check_close "during LEIDER"
[ ! -e "$XDG_DATA_HOME/quorlx/QuorlX.mrk" ] || [ -z "$(grep '^b' "$XDG_DATA_HOME/quorlx/QuorlX.mrk" || true)" ] ||
  fail "the best list was written"

# In the middle of the 410 ms error sound, which the close cuts short.
launch "$scenario" turn-green
wait_for 10 region_is "$x" "$y" "$w" "$h" "$dir/turn.ppm" "$dir/turn.png" ||
  fail "no player's turn: $(pixel_difference "$dir/turn.png" "$dir/turn.ppm") pixels differ"
xdotool mousemove --sync $(( x + 245 )) $(( y + 149 )); xdotool click 1
sleep 0.02
close_and_time
check_close "during the error sound"
[ "$GONE_MS" -lt 180 ] || fail "the window waited ${GONE_MS} ms for the error sound"

# The program itself, during the "ACHTUNG" countdown.
launch
xdotool mousemove --sync $(( x + 306 )) $(( y + 36 )); xdotool click 1
sleep 0.8
close_and_time
check_close "during ACHTUNG"
echo "PASS"
