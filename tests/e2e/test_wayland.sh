#!/usr/bin/env bash
# The real window on a Wayland desktop, without XWayland: under a headless
# sway, with SDL's Wayland video driver and no X display. Its pixels at
# scale 1 and 2, the drag by the compositor from the background (none from
# a button), a click on Start, keys that play, minimise, a refused write
# with no box to show it in, both closes (the compositor's and the close
# button), and starts on a keyboard without a keymap and under a headless
# weston without a seat, which SDL would crash on. Sway refuses to run as
# root: as root the test runs its compositors and the game as the
# unprivileged account nobody, from a folder of their own.
#   test_wayland.sh QUORLX_BINARY SCRATCH_DIR
source "$(dirname "$0")/lib.sh"

# The layout's size: one headless output.
SCREEN_W=1280
SCREEN_H=1024

# --- The part run by the unprivileged account, in RUN: the compositor,
# the pointer, the game.
inside() {
  run="$1"
  cd "$run"
  bin="$run/game"
  dir="$run/out"
  mkdir -p "$dir" "$run/home"
  export HOME="$run/home" XDG_DATA_HOME="$run/home/.local/share"
  export QUORLX_TEST_KEEPER_SOCKET="$run/keeper.socket" SDL_AUDIODRIVER=dummy SDL_VIDEODRIVER=wayland
  start_sway "$run" "$SCREEN_W" "$SCREEN_H"

  # The pointer: a device of the seat, moved and pressed command by command.
  coproc POINTER { "$run/e2e_virtual_pointer" "$SCREEN_W" "$SCREEN_H" 2>>"$run/pointer.log"; }
  E2E_PIDS+=($POINTER_PID)
  pointer() {
    local reply=""
    { echo "$*" >&"${POINTER[1]}" && read -r reply <&"${POINTER[0]}"; } 2>/dev/null || true
    [ "$reply" = ok ] || fail "the pointer did not take \"$*\": $(cat "$run/pointer.log")"
  }
  # A left click, or a left drag by DX DY, at window point X Y.
  click() { pointer move $(( x + $1 )) $(( y + $2 )); pointer press; sleep 0.05; pointer release; }
  drag() {
    local fx=$(( x + $1 )) fy=$(( y + $2 ))
    pointer move "$fx" "$fy"; sleep 0.1
    pointer press; sleep 0.1
    pointer move $(( fx + $3 / 3 )) $(( fy + $4 / 3 )); sleep 0.1
    pointer move $(( fx + $3 )) $(( fy + $4 )); sleep 0.2
    pointer release
  }
  # Keys through a virtual keyboard of their own, which the seat has only
  # while it types: it waits before typing, for the window to take the
  # seat's new keyboard. (No keyboard is kept on the seat between keys: a
  # game that starts while the seat has keyboards but none that typed since
  # the last that did went finds no keymap, and does not start; see below.)
  key() { wtype -s 300 "$@" 2>>"$run/wtype.log" || fail "wtype $* failed: $(cat "$run/wtype.log")"; }

  # Where the game's window is (the compositor's tree): "X Y W H TYPE".
  geometry() {
    swaymsg -t get_tree | python3 -c '
import json, sys
def find(n):
    if n.get("app_id") == "quorlx":
        r = n["rect"]
        print(r["x"], r["y"], r["width"], r["height"], n["type"])
        return True
    return any(find(c) for c in n.get("nodes", []) + n.get("floating_nodes", []))
sys.exit(0 if find(json.load(sys.stdin)) else 1)'
  }
  located() { read -r x y w h type < <(geometry) && [ -n "$type" ]; }
  window_at() { local wx wy; read -r wx wy _ < <(geometry) && [ "$wx" = "$1" ] && [ "$wy" = "$2" ]; }
  # The compositor's screenshot of the window's rectangle equals FRAME.
  shows() {
    grim -g "$x,$y ${w}x${h}" -t ppm "$dir/window.ppm" 2>>"$run/grim.log" || return 1
    [ "$(pixel_difference "$dir/window.ppm" "$1")" = 0 ]
  }
  # The program ended by itself with status 0.
  ended() { ! kill -0 "$pid" 2>/dev/null; }
  ended_cleanly() {
    wait_for 10 ended || fail "quorlx did not end: $1"
    local status=0
    wait "$pid" || status=$?
    [ "$status" = 0 ] || fail "quorlx ended with status $status: $1"
  }
  launch() {
    "$bin" "$@" >>"$run/quorlx.log" 2>&1 &
    pid=$!
    E2E_PIDS+=($pid)
    wait_for 20 located || fail "no window of quorlx in the compositor's tree: $(cat "$run/quorlx.log")"
  }

  # The window is drawn, exactly as the headless frame, in a window of its
  # one size, which the compositor floats and places.
  pointer move 5 5
  launch
  [ "$w" = 500 ] && [ "$h" = 388 ] && [ "$type" = floating_con ] ||
    fail "the window is a $type of ${w}x${h}, not a floating one of 500x388"
  wait_for 10 shows "$run/idle.ppm" ||
    fail "$(pixel_difference "$dir/window.ppm" "$run/idle.ppm") pixels differ between the window and the headless frame"

  # The compositor moves it by the drag from the background.
  drag 450 360 30 20
  wait_for 5 window_at $(( x + 30 )) $(( y + 20 )) ||
    fail "a drag by 30, 20 from the background moved the window from $x,$y to $(geometry)"
  located || fail "the window left the compositor's tree"

  # A press on Start that moves a little on the button presses it, and the
  # window stays: the game runs to the player's turn. Meanwhile the board
  # is taken, to find the field the computer lit.
  grim_shot() { grim -g "$1,$2 ${3}x${4}" -t ppm "$5"; }
  start_board_shots grim_shot
  drag 306 36 4 4
  # The compositor's screenshots show the pointer: it leaves the window.
  pointer move 5 5
  wait_for 10 shows "$run/turn.ppm" ||
    fail "$(pixel_difference "$dir/window.ppm" "$run/turn.ppm") pixels differ from the player's first turn after a click on Start"
  stop_board_shots
  window_at "$x" "$y" || fail "a press on Start moved the window from $x,$y to $(geometry)"

  # The key of the lit field scores: the player's turn of level 2 with a point.
  lit_field "$dir/frames" "$run/turn.ppm"
  [ -n "$lit" ] || fail "no lit field seen in $(ls "$dir/frames" | wc -l) screenshots"
  key $(( lit + 1 ))
  wait_for 15 shows "$run/point.ppm" ||
    fail "$(pixel_difference "$dir/window.ppm" "$run/point.ppm") pixels differ from the turn with one point after key $(( lit + 1 ))"

  # Escape stops the game; the minimise button asks the compositor and the
  # game goes on without an answer (sway keeps the window shown): Enter
  # starts a game again.
  key -k Escape
  click 428 36
  pointer move 5 5
  key -k Return
  wait_for 10 shows "$run/turn.ppm" || fail "no game after the minimise button and Enter"

  # The compositor's close ends the program.
  swaymsg "[pid=$pid] kill" >/dev/null || fail "the compositor did not find the window to close"
  ended_cleanly "after the compositor's close"

  # Without an X display the game takes Wayland by itself. At --scale 2
  # every window pixel is a uniform 2 x 2 block of the frame. Its settings
  # file is a folder now: every write is refused.
  unset SDL_VIDEODRIVER
  rm -rf "$XDG_DATA_HOME/quorlx"
  mkdir -p "$XDG_DATA_HOME/quorlx/QuorlX.mrk"
  pointer move 5 5
  launch --scale 2
  [ "$w" = 1000 ] && [ "$h" = 776 ] || fail "the window at --scale 2 is ${w}x${h}, not 1000x776"
  blocks() {
    grim -g "$x,$y ${w}x${h}" -t ppm "$dir/window.ppm" 2>>"$run/grim.log" || return 1
    convert "$dir/window.ppm" -sample 500x388! "$dir/unscaled.ppm"
    convert "$dir/unscaled.ppm" -sample 1000x776! "$dir/blocks.ppm"
    [ "$(pixel_difference "$dir/unscaled.ppm" "$run/idle.ppm")" = 0 ] &&
      [ "$(pixel_difference "$dir/blocks.ppm" "$dir/window.ppm")" = 0 ]
  }
  wait_for 10 blocks ||
    fail "$(pixel_difference "$dir/unscaled.ppm" "$run/idle.ppm") pixels differ from the frame at --scale 2"

  # The refusal of a write, where SDL has no box to show it in (it shows
  # Wayland's through zenity), is said on stderr, and the game goes on:
  # the options panel that the refused ok closed lets the close button act.
  if ! command -v zenity >/dev/null; then
    click $(( 358 * 2 )) $(( 36 * 2 )); sleep 0.8
    click $(( 250 * 2 )) $(( 329 * 2 ))
    said() { grep -q "^quorlx: In .*QuorlX.mrk kann nicht geschrieben werden" "$run/quorlx.log"; }
    wait_for 10 said || fail "the refused write was not said on stderr: $(cat "$run/quorlx.log")"
    pointer move 5 5
    wait_for 10 blocks || fail "the window is not the idle one after the refused ok"
  fi

  # The close button ends it.
  click $(( 463 * 2 )) $(( 36 * 2 ))
  ended_cleanly "after the close button"

  # A seat whose keyboard has no keymap (a keyboard that never typed is
  # left after the last that typed went), on which SDL 2.26 would crash at
  # the window's first focus: the game says so and ends with status 1.
  wtype -s 3600000 -k F24 &
  E2E_PIDS+=($!)
  key -k F24
  status=0
  SDL_VIDEODRIVER=wayland timeout 20 "$bin" >"$run/no-keymap.log" 2>&1 || status=$?
  [ "$status" = 1 ] && grep -q "^quorlx: cannot open the display.*no keymap" "$run/no-keymap.log" ||
    fail "on a keyboard without a keymap the game ended with status $status: $(cat "$run/no-keymap.log")"

  # Weston's headless compositor has no seat, on which SDL 2.26 crashes
  # as it starts: the same.
  weston --backend=headless-backend.so --socket=wayland-weston >>"$run/weston.log" 2>&1 &
  E2E_PIDS+=($!)
  wait_for 10 test -S "$XDG_RUNTIME_DIR/wayland-weston" || fail "weston did not start: $(cat "$run/weston.log")"
  status=0
  WAYLAND_DISPLAY=wayland-weston SDL_VIDEODRIVER=wayland timeout 20 "$bin" >"$run/no-seat.log" 2>&1 || status=$?
  [ "$status" = 1 ] && grep -q "^quorlx: cannot open the display.*no seat" "$run/no-seat.log" ||
    fail "on a compositor without a seat the game ended with status $status: $(cat "$run/no-seat.log")"
  kill -0 "$sway_pid" 2>/dev/null || fail "sway is gone: $(tail -n 20 "$run/sway.log")"
  echo "PASS"
}

if [ "${1:-}" = "--inside" ]; then
  inside "$2"
  exit 0
fi

# --- The test: the headless frames, the folder of the account, and the run.
bin="$1"
dir="$2"
command -v sway >/dev/null || skip "sway is not installed"
rm -rf "$dir"
mkdir -p "$dir"
export HOME="$dir/home" XDG_DATA_HOME="$dir/home/.local/share"
scenario="$(dirname "$bin")/e2e_window_scenario"
run=$(mktemp -d /tmp/quorlx-wayland.XXXXXX)
finish() {
  cleanup_x
  cp -r "$run/." "$dir/" 2>/dev/null || true
  rm -rf "$run"
}
trap finish EXIT
"$scenario" --dump "$run/idle.ppm" idle || fail "headless dump failed"
"$scenario" --dump "$run/turn.ppm" player-turn || fail "headless dump failed"
"$scenario" --dump "$run/point.ppm" key-point || fail "headless dump failed"
# The game under another name: its window's app id is the desktop entry's
# all the same.
cp "$bin" "$run/game"
cp "$(dirname "$bin")/e2e_virtual_pointer" "$0" "$(dirname "$0")/lib.sh" "$run/"
as_unprivileged "$run" "$run/$(basename "$0")" --inside "$run"
