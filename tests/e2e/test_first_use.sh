#!/usr/bin/env bash
# A first start on a desktop unlike the test machine: no usable fonts in
# the font configuration, no display, a display that cannot be drawn on,
# and the usual command-line options.
#   test_first_use.sh QUORLX_BINARY SCRATCH_DIR
source "$(dirname "$0")/lib.sh"
start_program_test "$1" "$2"

# The fonts travel with the program: a font configuration without any font
# folder gives the same frame as a normal start.
"$scenario" --dump "$dir/headless.ppm" idle || fail "headless dump failed"
cat >"$dir/no-fonts.conf" <<'CONF'
<?xml version="1.0"?>
<!DOCTYPE fontconfig SYSTEM "fonts.dtd">
<fontconfig></fontconfig>
CONF
# It also starts on the machine's own sound set-up: whatever that lacks,
# stderr carries only the program's own lines, none of a library's.
launch env -u SDL_AUDIODRIVER FONTCONFIG_FILE="$dir/no-fonts.conf" "$bin"
wait_for 10 region_is "$x" "$y" "$w" "$h" "$dir/headless.ppm" "$dir/no-fonts.png" ||
  fail "$(pixel_difference "$dir/no-fonts.png" "$dir/headless.ppm") pixels differ with an empty font configuration"
close_window "$id" "$pid"
[ "$CLOSE_STATUS" = 0 ] || fail "quorlx exited with $CLOSE_STATUS"
! grep -v '^quorlx: ' "$dir/quorlx.log" || fail "lines on stderr that are not the program's own"

# Without a display the program says so in one line and ends at once,
# instead of running unseen on a driver that shows nothing.
free_display=":999"
[ -e /tmp/.X11-unix/X999 ] && fail "display $free_display is in use; this test needs it free"
for display in "" "$free_display"; do
  status=0
  started=$(date +%s%N)
  env -u DISPLAY -u WAYLAND_DISPLAY ${display:+DISPLAY=$display} timeout 10 "$bin" \
    >"$dir/out" 2>"$dir/err" || status=$?
  took=$(( ($(date +%s%N) - started) / 1000000 ))
  what="with DISPLAY ${display:-unset}"
  [ "$status" = 1 ] || fail "$what the program ended with $status, not 1"
  [ "$took" -lt 1000 ] || fail "$what the program took $took ms to give up"
  [ ! -s "$dir/out" ] || fail "$what the program wrote on stdout: $(cat "$dir/out")"
  [ "$(said_besides_keeper "$dir/err" | wc -l)" = 1 ] && grep -q '^quorlx: cannot open the display' "$dir/err" ||
    fail "$what stderr is not one line about the display: $(cat "$dir/err")"
done

# A window that cannot be drawn in: one line on stderr, the same text in a
# message box, status 1 once the box is closed.
# (A sanitizer build needs its runtime loaded first.)
preload="$(ldd "$bin" | awk '/libasan/ {print $3}') $(dirname "$bin")/libe2e_shim_no_renderer.so"
LD_PRELOAD="$preload" "$bin" >"$dir/out" 2>"$dir/err" &
spid=$!
E2E_PIDS+=($spid)
message_box() { xwininfo -root -tree | grep -o '0x[0-9a-f]* "QuorlX"' | head -n1 | cut -d' ' -f1; }
has_box() { [ -n "$(message_box)" ]; }
wait_for 10 has_box || fail "no message box after a failed start"
grep -qx 'quorlx: cannot draw in the window' "$dir/err" || fail "stderr: $(cat "$dir/err")"
box=$(message_box)
xdotool windowactivate --sync "$box" 2>/dev/null || xdotool windowfocus --sync "$box"
xdotool key Return
gone() { ! kill -0 "$spid" 2>/dev/null; }
wait_for 10 gone || fail "the program did not end after its message box closed"
status=0; wait "$spid" || status=$?
[ "$status" = 1 ] || fail "a failed start ended with $status, not 1"
[ "$(said_besides_keeper "$dir/err" | wc -l)" = 1 ] || fail "stderr is more than one line: $(cat "$dir/err")"

# The usual options answer without a window: they work with no display at
# all. A wrong argument prints the usage on stderr and ends with status 2.
run_args() {  # run_args ARG...: leaves status, out and err
  status=0
  env -u DISPLAY -u WAYLAND_DISPLAY timeout 10 "$bin" "$@" >"$dir/out" 2>"$dir/err" || status=$?
  out=$(cat "$dir/out"); err=$(cat "$dir/err")
}
for arg in --help -h; do
  run_args "$arg"
  [ "$status" = 0 ] || fail "$arg ended with $status"
  [[ "$out" == "Usage: quorlx "* ]] || fail "$arg printed: $out"
  [ -z "$err" ] || fail "$arg wrote on stderr: $err"
done
# The version the build was made as.
version="$(sed -n 's/^project(quorlx VERSION \([0-9.]*\) .*/\1/p' "$(dirname "$0")/../../CMakeLists.txt")"
for arg in --version -V; do
  run_args "$arg"
  [ "$status" = 0 ] || fail "$arg ended with $status"
  [ "$out" = "quorlx $version" ] || fail "$arg printed: $out (the build is $version)"
  [ -z "$err" ] || fail "$arg wrote on stderr: $err"
done
for args in "--bogus" "-x" "extra" "--help-me"; do
  run_args $args
  [ "$status" = 2 ] || fail "$args ended with $status, not 2"
  [ -z "$out" ] || fail "$args printed on stdout: $out"
  [[ "$(head -n1 "$dir/err")" == "quorlx: "*"$args"* ]] || fail "$args: stderr does not name it: $err"
  grep -q "^Usage: quorlx " "$dir/err" || fail "$args: no usage on stderr: $err"
done
echo "PASS"
