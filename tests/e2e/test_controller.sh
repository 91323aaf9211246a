#!/usr/bin/env bash
# A game controller in the real window, through SDL's virtual joystick
# (the preloaded shim virtual_pad): the options opened with the d-pad and
# A, five fields switched on and confirmed; a game started with Start and
# played by the face buttons through its first levels, a held button
# acting once; the controller plugged out mid-game and the game going on by
# keys; plugged in again, Back stops; a shoulder presses the brown field;
# on the best list A on ok confirms a typed name, and A the refusal box.
#   test_controller.sh QUORLX_BINARY SCRATCH_DIR
source "$(dirname "$0")/lib.sh"
start_program_test "$1" "$2"
# A sanitizer build's runtime must come first among the preloaded.
shim="$(ldd "$bin" | awk '/libasan/ {print $3}') $(dirname "$bin")/libe2e_shim_virtual_pad.so"
file="$XDG_DATA_HOME/quorlx/QuorlX.mrk"
fifo="$dir/pad.fifo"
log="$dir/pad.log"
mkfifo "$fifo"
exec 7<>"$fifo"
pad() { echo "$*" >&7; sleep 0.15; }

"$scenario" --dump "$dir/idle.ppm" idle || fail "headless dump failed"
launch env LD_PRELOAD="$shim" QUORLX_PAD_FIFO="$fifo" QUORLX_PAD_LOG="$log" "$bin"
xdotool mousemove --sync 0 0
xdotool windowactivate --sync "$id" 2>/dev/null || true
pad plug
wait_for 10 grep -q "cmd plug" "$log" || fail "the shim did not plug the controller in"
grep -q "cmd plug failed" "$log" && fail "$(grep "cmd plug" "$log")"

# The fields the player sees lit since the log's line count FROM, in
# order: frames in which exactly one of the five fields' points differs
# from the board as it shows most (the bright board of a game). With
# "turn", succeeds only once the board shows unlit again after N of them.
lit() {
  python3 - "$log" "$@" <<'PY'
import collections, sys
lines = open(sys.argv[1]).read().split("\n")[int(sys.argv[2]):]
px = [l.split()[2:7] for l in lines if len(l.split()) == 8 and l.split()[1] == "px"]
if not px:
    sys.exit(1)
base = collections.Counter(tuple(p) for p in px).most_common(1)[0][0]
fields = []
for p in px:
    differ = [f for f in range(5) if p[f] != base[f]]
    if len(differ) == 1:
        fields.append(differ[0])
if len(sys.argv) > 3:
    need = int(sys.argv[4])
    if len(fields) < need or tuple(px[-1]) != base:
        sys.exit(1)
print(" ".join(map(str, fields)))
PY
}
mark() { wc -l <"$log"; }
button=(A B Y X LB)

# --- The options: the d-pad walks the buttons from Start, A opens the
# options, the third switch (the fields) is turned, ok confirms.
pad press RIGHT
import -window root -crop "${w}x${h}+${x}+${y}" +repage "$dir/mark.png"
[ "$(compare -metric AE "$dir/mark.png[68x33+272+20]" "$dir/idle.ppm[68x33+272+20]" null: 2>&1 | awk '{print int($1)}')" != 0 ] ||
  fail "no focus mark on the start button"
pad press RIGHT
pad press A
sleep 0.5
for _ in 1 2 3; do pad press DOWN; done
pad press A
for _ in 1 2 3; do pad press DOWN; done
pad press A
wait_for 10 grep -q "^viel=1" "$file" || fail "the options were not stored with five fields: $(cat "$file" 2>/dev/null)"

# --- A game by buttons: Start, then each level as the computer showed it.
from=$(mark)
pad press START
seen=0
for level in 1 2 3; do
  wait_for 15 lit "$from" turn $(( seen + level )) >/dev/null || fail "level $level was not shown: $(lit "$from" || true)"
  read -r -a all < <(lit "$from")
  shown=("${all[@]:$seen:$level}")
  echo "level $level: ${shown[*]}"
  seen=$(( seen + level ))
  sleep 0.2
  for i in "${!shown[@]}"; do
    f=${shown[$i]}
    if [ "$level" = 2 ] && [ "$i" = 0 ]; then
      # Held for 600 ms, it presses once.
      pad down "${button[$f]}"
      sleep 0.6
      pad up "${button[$f]}"
      read -r -a now < <(lit "$from")
      [ "${#now[@]}" = $(( seen + 1 )) ] || fail "a held button pressed ${#now[@]} - $seen times: ${now[*]}"
    else
      pad press "${button[$f]}"
    fi
    seen=$(( seen + 1 ))
    sleep 0.25
  done
  read -r -a now < <(lit "$from")
  [ "${now[*]:$(( seen - level ))}" = "${shown[*]}" ] || fail "level $level was pressed as ${now[*]:$(( seen - level ))}"
done

# --- Level 4 shown: the controller goes, the keys play on.
wait_for 15 lit "$from" turn $(( seen + 4 )) >/dev/null || fail "level 4 was not shown"
read -r -a all < <(lit "$from")
shown=("${all[@]:$seen:4}")
seen=$(( seen + 4 ))
pad unplug
sleep 0.3
pad press A
read -r -a now < <(lit "$from")
[ "${#now[@]}" = "$seen" ] || fail "a button pressed a field after the controller was plugged out"
for f in "${shown[@]}"; do
  xdotool key $(( f + 1 ))
  seen=$(( seen + 1 ))
  sleep 0.3
done
wait_for 20 lit "$from" turn $(( seen + 5 )) >/dev/null || fail "the keys did not win level 4 after the plug-out"

# --- Plugged in again: Back stops the game; the board goes dark.
pad plug
sleep 0.3
pad press BACK
# The four outer fields as at rest (the centre shows brown now, not the ring).
idle_px=$(awk '$2 == "px" {print $3, $4, $5, $6; exit}' "$log")
dark() { [ "$(awk '$2 == "px" {p = $3 " " $4 " " $5 " " $6} END {print p}' "$log")" = "$idle_px" ]; }
wait_for 5 dark || fail "Back did not stop the game: $(tail -n 1 "$log"), at rest $idle_px"

# --- A shoulder presses brown: the first frame after it shows the board's
# centre changed and the outer fields not, the brown field lit for a point
# or the marker of a wrong press on it.
from=$(mark)
pad press START
wait_for 15 lit "$from" turn 1 >/dev/null || fail "the second game's level 1 was not shown"
sleep 0.2
turn=$(awk '$2 == "px" {p = $0} END {print p}' "$log")
pressed=$(mark)
pad press RB
sleep 0.3
after=$(tail -n +"$(( pressed + 1 ))" "$log" | awk '$2 == "px" {print; exit}')
read -r -a t <<<"$turn"
read -r -a a <<<"$after"
[ -n "$after" ] && [ "${a[*]:2:4}" = "${t[*]:2:4}" ] && [ "${a[7]}" != "${t[7]}" ] ||
  fail "the shoulder did not press the brown field: $turn, then $after"

close_window "$id" "$pid"
[ "$CLOSE_STATUS" = 0 ] || fail "quorlx did not end cleanly (status $CLOSE_STATUS)"

# --- The best list after 30 points: a name typed on the keyboard, A on
# ok confirms it; the save is refused, and A confirms the message box.
export XDG_DATA_HOME="$dir/home2/.local/share"
mkdir -p "$XDG_DATA_HOME/quorlx/QuorlX.mrk"   # a folder in the file's place: every write is refused
boxes() { xwininfo -root -tree 2>/dev/null | grep -c '"QuorlX": ()' || true; }
boxes_are() { [ "$(boxes)" = "$1" ]; }
launch env LD_PRELOAD="$shim" QUORLX_PAD_FIFO="$fifo" QUORLX_PAD_LOG="$log" "$scenario" list-after:30
xdotool windowactivate --sync "$id" 2>/dev/null || true
pad plug
xdotool type --delay 50 'jo'
pad press DOWN
pad press A
wait_for 10 boxes_are 1 || fail "A on ok did not confirm the name"
pad press A
wait_for 10 boxes_are 0 || fail "A did not confirm the message box"
sleep 1
boxes_are 0 || fail "the A that closed the box pressed ok again"
kill "$pid"
echo "PASS"
