#!/usr/bin/env bash
# Closing the idle window plays the button sound to its end before the
# program ends: SDL's disk driver records every sample the program played,
# and the recording must hold the whole 62 ms sound.
#   test_close_sound.sh QUORLX_BINARY SCRATCH_DIR
source "$(dirname "$0")/lib.sh"
start_program_test "$1" "$2"
export SDL_AUDIODRIVER=disk SDL_DISKAUDIOFILE="$dir/sound.raw"
rm -f "$SDL_DISKAUDIOFILE"
launch
close_window "$id" "$pid"
[ "$CLOSE_STATUS" = 0 ] || fail "quorlx did not end cleanly (status $CLOSE_STATUS)"
[ -e "$SDL_DISKAUDIOFILE" ] || fail "no sound was played"
python3 - "$SDL_DISKAUDIOFILE" <<'PY'
import struct, sys
data = open(sys.argv[1], "rb").read()
samples = struct.unpack("<%dh" % (len(data) // 2), data[: len(data) // 2 * 2])
loud = [i for i, s in enumerate(samples) if abs(s) > 300]
# The device runs at 44100 Hz, one channel (see SdlAudio); the sound lasts 62 ms.
heard = (loud[-1] - loud[0] + 1) / 44.1 if loud else 0
print("close sound heard for %.0f ms" % heard)
sys.exit(0 if heard >= 55 else 1)
PY
echo "PASS"
