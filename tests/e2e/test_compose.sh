#!/usr/bin/env bash
# An input method's composition in the real window, through the desktop's
# IBus and a small engine of the test's own (ime_engine.py: letters compose
# a word, space commits it with the space, Escape cancels it, other keys
# commit it and pass): the word shows in the name field while it composes,
# a cancelled one leaves nothing, committed text stays, a key passed on
# after a commit acts after it (Left, then Return during a composition),
# and the stored name is the whole text. Each state of the field is compared pixel for pixel
# with the headless frame of the same text typed.
#   test_compose.sh QUORLX_BINARY SCRATCH_DIR
source "$(dirname "$0")/lib.sh"
command -v ibus-daemon >/dev/null && command -v dbus-daemon >/dev/null &&
  /usr/bin/python3 -c 'import gi; gi.require_version("IBus", "1.0")' 2>/dev/null ||
  skip "no IBus (Debian's ibus) or no session bus"
start_program_test "$1" "$2"
file="$XDG_DATA_HOME/quorlx/QuorlX.mrk"

# The daemon of this display, found by SDL and the engine in the address
# file it writes under the test's home (SDL 2.26 reads IBUS_ADDRESS as the
# name of such a file, not as the address); no panel, no settings service.
ibus-daemon --panel=disable --config=disable --emoji-extension=disable >>"$dir/ibus.log" 2>&1 &
E2E_PIDS+=($!)
address_written() { ls "$HOME"/.config/ibus/bus/*-unix-"${DISPLAY#:}" >/dev/null 2>&1; }
wait_for 10 address_written || fail "the IBus daemon did not start: $(cat "$dir/ibus.log")"
/usr/bin/python3 "$(dirname "$0")/ime_engine.py" >>"$dir/engine.log" 2>&1 &
E2E_PIDS+=($!)
wait_for 10 grep -q '^ready$' "$dir/engine.log" || fail "the engine did not start: $(cat "$dir/engine.log")"

for text in Anna "Anna " "Anna bo" "Anna eva"; do
  "$scenario" --dump "$dir/entry-${text// /_}.ppm" "list-after:7:$text" || fail "headless dump failed"
done
same_as() {  # same_as TEXT NAME: the window shows TEXT in the name field
  wait_for 10 region_is "$x" "$y" "$w" "$h" "$dir/entry-${1// /_}.ppm" "$dir/$2.png" ||
    fail "$2: $(pixel_difference "$dir/$2.png" "$dir/entry-${1// /_}.ppm") pixels differ from the field with \"$1\""
}

launch "$scenario" list-after:7
xdotool windowactivate --sync "$id"
xdotool type --delay 50 'anna'
same_as Anna composing      # the field's first letter upper-cased, as for keys
# The engine was told where the text goes: the name field of rank 1, at
# (207, 92) in the window.
placed() { grep -q "^place $(( x + 207 )) $(( y + 92 )) [1-9]" "$dir/engine.log"; }
wait_for 5 placed || fail "the engine was not told the name field: $(grep '^place' "$dir/engine.log" | tail -n3)"
xdotool key space
same_as "Anna " committed
xdotool type --delay 50 'bo'
same_as "Anna bo" committed-and-composing
xdotool key Escape
same_as "Anna " cancelled
xdotool type --delay 50 'eva'
same_as "Anna eva" composing-again
xdotool key Left            # the engine commits "eva", then the caret moves
xdotool type --delay 50 'x'
xdotool key Return          # the engine commits "x", then ok stores the name
wait_for 10 grep -q '^b1=007 ' "$file" || fail "the entry was not stored: $(cat "$file" 2>/dev/null)"
grep -q '^b1=007 Anna evxa$' "$file" || fail "rank 1 is not '007 Anna evxa': $(grep '^b1=' "$file")"
close_window "$id" "$pid"
[ "$CLOSE_STATUS" = 0 ] || fail "the scenario window did not end cleanly (status $CLOSE_STATUS)"
echo "PASS"
