#!/usr/bin/env bash
# The options panel in the real window: open it with werk, click each
# switch, close it with ok; the settings file holds the new options and the
# board shows the numbers skin, exactly as a fresh start with that file.
#   test_options.sh QUORLX_BINARY SCRATCH_DIR
source "$(dirname "$0")/lib.sh"
start_program_test "$1" "$2"
file="$XDG_DATA_HOME/quorlx/QuorlX.mrk"
user="$(id -un)"

launch
click() { xdotool mousemove --sync $(( x + $1 )) $(( y + $2 )); xdotool click 1; sleep 0.3; }

click 358 36                        # werk: the options panel opens
screenshot "$dir/panel-open.png"
[ ! -e "$file" ] || fail "the file was written before ok"
for sy in 111 154 197 240 283; do   # sound, tone set, fields, speed, skin
  click 201 "$sy"
done
screenshot "$dir/panel-switched.png"
click 250 329                       # ok: the panel closes and the options are stored
stored() { [ -e "$file" ] && grep -q "^schnell=" "$file"; }
wait_for 10 stored || fail "no settings file after ok"
cat "$file" > "$dir/settings.txt"
want="[$user]
laut=0
hund=2
viel=1
ohne=1
schnell=1"
[ "$(cat "$file")" = "$want" ] || fail "settings file is: $(cat "$file")"

xdotool mousemove --sync 0 0
"$scenario" --dump "$dir/fresh.ppm" idle || fail "headless dump failed"
wait_for 10 region_is "$x" "$y" "$w" "$h" "$dir/fresh.ppm" "$dir/window.png" ||
  fail "$(pixel_difference "$dir/window.png" "$dir/fresh.ppm") pixels differ from a fresh start with the stored options"
close_window "$id" "$pid"
[ "$CLOSE_STATUS" = 0 ] || fail "quorlx did not end cleanly (status $CLOSE_STATUS)"
echo "PASS"
