#!/bin/bash
# The sound device end to end: SDL's disk driver writes every sample it
# plays; the probe plays a 440 Hz wave, and 200 ms later a 1320 Hz one.
# The recording must hold the first until the second cut it, then the
# second in full, and next to no silence: the device sleeps while nothing
# plays, so it writes none before the first sound and after the last.
#   test_sound.sh QUORLX_BINARY SCRATCH_DIR
set -euo pipefail
probe="$(dirname "$1")/e2e_sound_probe"
scratch="$2"
mkdir -p "$scratch"
raw="$scratch/sound.raw"
rm -f "$raw"
[ -x "$probe" ] || { echo "no probe at $probe"; exit 1; }

report=$(SDL_AUDIODRIVER=disk SDL_DISKAUDIOFILE="$raw" "$probe" 2>"$scratch/probe.err")
echo "probe: $report"
eval "$(echo "$report" | tr ' ' '\n' | grep -E '^(rate|channels|buffer|first|second|silent)=[0-9]+$')"
[ "$silent" = 0 ] || { echo "the disk driver did not open"; exit 1; }

if command -v sox >/dev/null; then
  sox -t raw -r "$rate" -e signed -b 16 -c "$channels" "$raw" -n spectrogram -o "$scratch/spectrogram.png" || true
fi

python3 - "$raw" "$rate" "$channels" "$buffer" "$first" "$second" <<'PY'
import struct, sys
path, rate, channels, buffer, t1, t2 = sys.argv[1], *map(int, sys.argv[2:])
data = open(path, "rb").read()
n = len(data) // (2 * channels)
left = struct.unpack("<%dh" % (n * channels), data[: n * 2 * channels])[::channels]

# Classify 5 ms windows by loudness and by their rate of sign changes.
win = rate // 200
def kind(w):
    if max(abs(s) for s in w) < 300:
        return "silence"
    sign, flips = 0, 0
    for s in w:
        now = 1 if s > 300 else -1 if s < -300 else 0
        if now and sign and now != sign:
            flips += 1
        if now:
            sign = now
    freq = flips / 2 / (len(w) / rate)
    if 300 <= freq <= 600: return "first"
    if 1000 <= freq <= 1600: return "second"
    return "mixed"
kinds = [kind(left[i:i + win]) for i in range(0, n - win + 1, win)]
runs = []
for i, k in enumerate(kinds):
    if runs and runs[-1][0] == k:
        runs[-1][2] = i + 1
    else:
        runs.append([k, i, i + 1])
ms = lambda windows: windows * win * 1000 / rate
print("runs:", ", ".join("%s %.0f-%.0f ms" % (k, ms(a), ms(b)) for k, a, b in runs))

# A window that straddles the end of one sound may read as anything: drop
# runs of a single window and join what they separated.
core = []
for r in runs:
    if r[2] - r[1] == 1:
        continue
    if core and core[-1][0] == r[0]:
        core[-1][2] = r[2]
    else:
        core.append(list(r))
names = [r[0] for r in core]
failures = []
# The device sleeps while nothing plays: the recording holds no silence
# before the first sound and at most two buffers of it after the last.
idle = 2 * buffer * 1000 / rate + 10
inner, lead, trail = core, 0, 0
if inner and inner[0][0] == "silence":
    lead, inner = ms(inner[0][2] - inner[0][1]), inner[1:]
if inner and inner[-1][0] == "silence":
    trail, inner = ms(inner[-1][2] - inner[-1][1]), inner[:-1]
if [r[0] for r in inner] != ["first", "second"]:
    failures.append("expected first, second; got %s" % names)
else:
    a, b = inner
    heard1, heard2 = ms(a[2] - a[1]), ms(b[2] - b[1])
    slack = 40 + 2 * buffer * 1000 / rate
    if lead > idle:
        failures.append("%.0f ms of silence before the first sound: the device did not sleep" % lead)
    if trail > idle:
        failures.append("%.0f ms of silence after the last sound: the device did not sleep" % trail)
    if heard1 >= 590:
        failures.append("the first sound was not cut (%.0f ms heard)" % heard1)
    if abs(heard1 - (t2 - t1)) > slack:
        failures.append("the first sound lasted %.0f ms, the second came %d ms after it" % (heard1, t2 - t1))
    if abs(heard2 - 300) > 15:
        failures.append("the second sound lasted %.0f ms, not 300" % heard2)
if failures:
    print("\n".join(failures))
    sys.exit(1)
print("ok")
PY
