#!/usr/bin/env bash
# The screen may blank and lock while the game is open: on a session bus
# of the test's own, watched by dbus-monitor, a start, a rest and a short
# game make no call of the screensaver's interface (no Inhibit, no
# SimulateUserActivity).
#   test_screensaver.sh QUORLX_BINARY SCRATCH_DIR
source "$(dirname "$0")/lib.sh"
start_program_test "$1" "$2"
command -v dbus-monitor >/dev/null && [ -n "$BUS_PID" ] || skip "no dbus-daemon or dbus-monitor"

bus_log="$dir/monitor.log"
dbus-monitor --address "$DBUS_SESSION_BUS_ADDRESS" >"$bus_log" 2>&1 &
E2E_PIDS+=($!)
wait_for 10 grep -q NameAcquired "$bus_log" || fail "dbus-monitor did not start: $(cat "$bus_log")"

launch
sleep 3
# A short game: the countdown and the first playback, then stop.
click 306 36
sleep 3
click 463 36
sleep 1
close_window "$id" "$pid"
[ "$CLOSE_STATUS" = 0 ] || fail "quorlx did not end cleanly (status $CLOSE_STATUS)"
sleep 0.5

# The monitor saw the game on the bus at all (SDL connects for the input
# method), so it would have seen its calls.
grep -q "member=Hello" "$bus_log" || fail "the game never connected to the test's session bus"
if grep -q "ScreenSaver" "$bus_log"; then
  grep -A3 "ScreenSaver" "$bus_log" | head -20 >&2
  fail "the game called the screensaver's interface"
fi
echo "PASS"
