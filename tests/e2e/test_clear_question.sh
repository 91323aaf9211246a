#!/usr/bin/env bash
# The question before a full list is cleared is modal over the name field:
# keys typed while it shows (Enter among them) change nothing, "Nein" goes
# back to the name being entered, and the name is then stored once.
#   test_clear_question.sh QUORLX_BINARY SCRATCH_DIR
source "$(dirname "$0")/lib.sh"
start_program_test "$1" "$2"
file="$XDG_DATA_HOME/quorlx/QuorlX.mrk"
write_best_list "$file" "050 Anna" "045 Bo" "040 Cem" "035 Dora" "030 Eli" "025 Fee" "020 Gus" "015 Hal" "010 Ida" "005 Jan"
cp "$file" "$dir/before.mrk"

# A game with 60 points ends: rank 1, the name field open, clearing allowed.
launch "$scenario" list-after:60
click() { xdotool mousemove --sync $(( x + $1 )) $(( y + $2 )); xdotool click 1; sleep 0.3; xdotool mousemove --sync 0 0; }
xdotool type --delay 50 'jo'
sleep 0.5
screenshot "$dir/typed.png"
convert "$dir/typed.png" -crop "${w}x${h}+${x}+${y}" +repage "$dir/typed-window.png"

click 333 342                       # the clear button: the question
xdotool type --delay 50 'xy'
xdotool key Return
sleep 0.5
cmp -s "$file" "$dir/before.mrk" || fail "keys under the question stored the list: $(cat "$file")"
click 294 266                       # "Nein"
wait_for 10 region_is "$x" "$y" "$w" "$h" "$dir/typed-window.png" "$dir/back.png" ||
  fail "after Nein: $(pixel_difference "$dir/back.png" "$dir/typed-window.png") pixels differ from the name entry"
xdotool type --delay 50 'e'
xdotool key Return
stored() { grep -q '^b1=060 Joe$' "$file"; }
wait_for 10 stored || fail "rank 1 is not '060 Joe': $(cat "$file")"
close_window "$id" "$pid"
[ "$CLOSE_STATUS" = 0 ] || fail "the window did not end cleanly (status $CLOSE_STATUS)"
echo "PASS"
