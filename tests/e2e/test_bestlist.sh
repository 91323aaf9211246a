#!/usr/bin/env bash
# The best-list screen in the real window: viewing a full list as the user
# on rank 1, clearing it after the question, closing it; then a name typed
# into the name field after a game and confirmed with Enter. Each state is
# compared pixel for pixel with the headless frame of the same state.
#   test_bestlist.sh QUORLX_BINARY SCRATCH_DIR
source "$(dirname "$0")/lib.sh"
start_program_test "$1" "$2"
file="$XDG_DATA_HOME/quorlx/QuorlX.mrk"
user="$(id -un)"
write_best_list "$file" "091 Gewinner" "080 Anna" "070 Bo" "060 Cem" "050 Dora" "040 Eli" "030 Fee" "020 Gus" "010 Hal" "005 Ida"

"$scenario" --dump "$dir/full.ppm" list-view || fail "headless dump failed"
"$scenario" --dump "$dir/idle.ppm" idle || fail "headless dump failed"

launch
click() { xdotool mousemove --sync $(( x + $1 )) $(( y + $2 )); xdotool click 1; sleep 0.3; xdotool mousemove --sync 0 0; }
same_as() {  # same_as PPM NAME: the whole window equals the headless frame
  wait_for 10 region_is "$x" "$y" "$w" "$h" "$1" "$dir/$2.png" ||
    fail "$2: $(pixel_difference "$dir/$2.png" "$1") pixels differ from the headless frame"
}

click 393 36                        # the list button
same_as "$dir/full.ppm" real-full
click 333 342                       # the clear button, then yes
click 206 266
cleared() { grep -q '^b1=000 \*\{15\}$' "$file" && ! grep -q '^User=' "$file"; }
wait_for 10 cleared || fail "the list was not cleared: $(cat "$file")"
"$scenario" --dump "$dir/empty.ppm" list-view || fail "headless dump failed"
same_as "$dir/empty.ppm" real-cleared
click 250 342                       # the confirm button closes the screen
same_as "$dir/idle.ppm" real-closed
close_window "$id" "$pid"
[ "$CLOSE_STATUS" = 0 ] || fail "quorlx did not end cleanly (status $CLOSE_STATUS)"

# After a game with 7 points on the empty list: rank 1 asks for the name.
"$scenario" --dump "$dir/entry.ppm" list-after:7 || fail "headless dump failed"
launch "$scenario" list-after:7
same_as "$dir/entry.ppm" real-entry
xdotool type --delay 50 ' zoe*'     # no blank first, no star, a capital first letter
xdotool key Return
stored() { grep -q "^User=$user\$" "$file"; }
wait_for 10 stored || fail "the entry was not stored: $(cat "$file")"
grep -q '^b1=007 Zoe$' "$file" || fail "rank 1 is not '007 Zoe': $(cat "$file")"
screenshot "$dir/stored.png"
close_window "$id" "$pid"
[ "$CLOSE_STATUS" = 0 ] || fail "the scenario window did not end cleanly (status $CLOSE_STATUS)"
echo "PASS"
