#!/usr/bin/env bash
# A first start on a desktop unlike the test machine: no usable fonts in
# the font configuration.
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
FONTCONFIG_FILE="$dir/no-fonts.conf" launch
wait_for 10 region_is "$x" "$y" "$w" "$h" "$dir/headless.ppm" "$dir/no-fonts.png" ||
  fail "$(pixel_difference "$dir/no-fonts.png" "$dir/headless.ppm") pixels differ with an empty font configuration"
close_window "$id" "$pid"
[ "$CLOSE_STATUS" = 0 ] || fail "quorlx exited with $CLOSE_STATUS"
echo "PASS"
