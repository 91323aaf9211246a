# Shared helpers of the end-to-end tests: a private X server with a window
# manager, and screenshots.
#   source lib.sh; start_x SCRATCH_DIR
set -euo pipefail

E2E_PIDS=()
# Ends what the test started, the programs before the X server, so that
# no program outlives its display.
cleanup_x() {
  local i p
  for (( i=${#E2E_PIDS[@]}-1; i>=0; i-- )); do
    p=${E2E_PIDS[$i]}
    kill "$p" 2>/dev/null || continue
    for _ in $(seq 50); do kill -0 "$p" 2>/dev/null || break; sleep 0.1; done
    kill -9 "$p" 2>/dev/null || true
  done
  wait 2>/dev/null || true
}
trap cleanup_x EXIT

fail() { echo "FAIL: $*" >&2; exit 1; }

# A skipped test ends with this status, which the test runner reports as
# skipped rather than passed.
E2E_SKIP=77
skip() { echo "SKIP: $*"; exit "$E2E_SKIP"; }

# Sets up a test of the real program: BIN the program, DIR the scratch
# folder, SCENARIO the helper that shows the window in a given state; a
# home folder of the test's own, no keeper of a shared file, and a private
# X server.
#   start_program_test QUORLX_BINARY SCRATCH_DIR
start_program_test() {
  bin="$1"
  dir="$2"
  scenario="$(dirname "$bin")/e2e_window_scenario"
  start_x "$dir"
  export HOME="$dir/home" XDG_DATA_HOME="$dir/home/.local/share"
  # The test build looks for the keeper of the shared best list here, not
  # at the players' own: absent unless the test starts a keeper there.
  export QUORLX_TEST_KEEPER_SOCKET="$dir/keeper.socket"
  # The keeper of the test runs as whoever runs the test.
  export QUORLX_TEST_KEEPER_UID="$(id -u)"
  mkdir -p "$HOME"
}

# The lines of a program's stderr in FILE, without the one that says the
# test's keeper is absent (every start of the game without one says it).
#   said_besides_keeper FILE
said_besides_keeper() { grep -v "^quorlx: no keeper of the shared best list" "$1" || true; }

# Starts a program (the game unless named) and waits for its window
# "Lurben"; leaves pid, id and the window's x y w h.
#   launch [PROGRAM ARG...]
launch() {
  if [ $# -eq 0 ]; then set -- "$bin"; fi
  "$@" >>"$dir/quorlx.log" 2>&1 &
  pid=$!
  E2E_PIDS+=($pid)
  id=$(wait_window "Lurben") || fail "no window named Lurben"
  sleep 0.5
  read -r x y w h < <(window_geometry "$id")
}

# Starts Xvfb on a free display (1024x768, 24-bit, or E2E_SCREEN) and
# openbox on it; further arguments go to Xvfb.
#   start_x SCRATCH_DIR [XVFB_ARG...]
start_x() {
  local dir="$1"; shift
  rm -rf "$dir"
  mkdir -p "$dir"
  start_session_bus "$dir"
  # Several tests start their servers at once; under load a server can lose
  # the race for its display, or its window manager can come up late. A
  # window mapped before the window manager is up stays unmanaged, and then
  # alt+F4 reaches nobody. So each try waits until the server answers and
  # openbox manages it, and a failed try starts both again.
  local try xpid
  for try in 1 2 3; do
    local fdfile="$dir/display"
    rm -f "$fdfile"
    exec 5>"$fdfile"
    Xvfb -displayfd 5 -screen 0 "${E2E_SCREEN:-1024x768x24}" -nolisten tcp "$@" >>"$dir/xvfb.log" 2>&1 &
    xpid=$!
    exec 5>&-
    wait_for 20 test -s "$fdfile" || { kill "$xpid" 2>/dev/null; continue; }
    export DISPLAY=":$(head -n1 "$fdfile")"
    if ! wait_for 20 xprop -root -len 0 >/dev/null 2>&1; then kill "$xpid" 2>/dev/null; continue; fi
    openbox >>"$dir/openbox.log" 2>&1 &
    OPENBOX_PID=$!
    if wait_for 30 wm_ready; then
      E2E_PIDS+=($xpid $OPENBOX_PID)
      # No sound server here: the program must run silent.
      export SDL_AUDIODRIVER="${SDL_AUDIODRIVER:-dummy}"
      return 0
    fi
    kill "$OPENBOX_PID" "$xpid" 2>/dev/null || true
  done
  fail "no X server with a window manager: $(cat "$dir/xvfb.log" "$dir/openbox.log")"
}

# A session bus of the test's own for what it starts: without one, the
# D-Bus library of a program on this display would launch a bus of its own
# (dbus-launch), which outlives the test. The bus ends by its pid with the
# test; where there is no dbus-daemon, the address names a bus that is not
# there. Leaves BUS_PID (empty without a bus).
#   start_session_bus SCRATCH_DIR
start_session_bus() {
  local socket="$1/session-bus"
  BUS_PID=""
  export DBUS_SESSION_BUS_ADDRESS="unix:path=$socket"
  command -v dbus-daemon >/dev/null || return 0
  dbus-daemon --session --nofork --nopidfile --address="$DBUS_SESSION_BUS_ADDRESS" >>"$1/bus.log" 2>&1 &
  BUS_PID=$!
  E2E_PIDS+=($BUS_PID)
  wait_for 10 test -S "$socket" || fail "the session bus did not start: $(cat "$1/bus.log")"
}

# A PulseAudio server of the test's own with one null sink (named "null"),
# in a runtime folder of its own (also the programs' XDG_RUNTIME_DIR, so
# that no sound server of the session is reached), ended by its pid with the test; the
# programs started afterwards play into it. It runs for the user who runs
# the test, root too (as root it warns that it is meant for --system, the
# machine-wide mode, which the test does not want). The null sink runs
# without rewinds: with them, a stream that connects to it starts only
# about a second after its first samples (a sound card's sink starts it at
# once). Leaves PULSE_PID.
#   start_sound_server SCRATCH_DIR
start_sound_server() {
  local run="$1/pulse"
  rm -rf "$run"
  mkdir -m 700 -p "$run"
  export XDG_RUNTIME_DIR="$run" PULSE_RUNTIME_PATH="$run" PULSE_SERVER="unix:$run/native"
  pulseaudio -n --daemonize=no --system=no --exit-idle-time=-1 --use-pid-file=no \
    --realtime=no --high-priority=no --disallow-exit --log-target=stderr \
    -L "module-null-sink sink_name=null norewinds=1" -L "module-native-protocol-unix auth-anonymous=1" \
    >>"$1/pulse.log" 2>&1 &
  PULSE_PID=$!
  E2E_PIDS+=($PULSE_PID)
  unset SDL_AUDIODRIVER
  wait_for 10 pactl info >/dev/null 2>&1 || fail "the sound server did not start: $(cat "$1/pulse.log")"
}

# Runs bash with ARG... in an environment of nothing but PATH and LANG: as
# the account nobody when run as root (sway refuses root), else as the
# user. RUN, the folder of what it runs and writes, is made its own.
#   as_unprivileged RUN ARG...
as_unprivileged() {
  local run="$1"; shift
  chmod -R a+rX "$run"
  if [ "$(id -u)" = 0 ]; then
    chown -R 65534:65534 "$run"
    setpriv --reuid=65534 --regid=65534 --clear-groups env -i PATH="$PATH" LANG=C.UTF-8 bash "$@"
  else
    env -i PATH="$PATH" LANG=C.UTF-8 bash "$@"
  fi
}

# Starts a headless sway in RUN (pixman, no input device, no XWayland)
# with one output of W x H, for the programs started afterwards, which
# find no X display and no session bus (whose library would start a bus
# of its own); leaves sway_pid.
#   start_sway RUN W H
start_sway() {
  local run="$1"
  mkdir -m 700 -p "$run/xdg"
  export XDG_RUNTIME_DIR="$run/xdg" DBUS_SESSION_BUS_ADDRESS="unix:path=$run/no-bus"
  unset DISPLAY WAYLAND_DISPLAY SWAYSOCK
  printf 'xwayland disable\noutput HEADLESS-1 mode %sx%s position 0 0\n' "$2" "$3" >"$run/sway.config"
  WLR_BACKENDS=headless WLR_RENDERER=pixman WLR_LIBINPUT_NO_DEVICES=1 \
    sway -c "$run/sway.config" >>"$run/sway.log" 2>&1 &
  sway_pid=$!
  E2E_PIDS+=($sway_pid)
  sway_up() { ls "$XDG_RUNTIME_DIR"/wayland-[0-9] "$XDG_RUNTIME_DIR"/sway-ipc.*.sock >/dev/null 2>&1; }
  wait_for 20 sway_up || fail "sway did not start: $(cat "$run/sway.log")"
  WAYLAND_DISPLAY=$(basename "$(ls "$XDG_RUNTIME_DIR"/wayland-[0-9] | head -n1)")
  SWAYSOCK=$(ls "$XDG_RUNTIME_DIR"/sway-ipc.*.sock | head -n1)
  export WAYLAND_DISPLAY SWAYSOCK
}

# Whether a window manager runs on the display.
wm_ready() { [[ "$(xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null || true)" == *"window id"* ]]; }

# Waits for a visible window with this name, about 10 s or E2E_WINDOW_WAIT
# seconds; prints its id.
wait_window() {
  local name="$1" id=""
  for _ in $(seq $(( ${E2E_WINDOW_WAIT:-10} * 20 ))); do
    id=$(xdotool search --onlyvisible --name "^${name}\$" 2>/dev/null | head -n1 || true)
    [ -n "$id" ] && { echo "$id"; return 0; }
    sleep 0.05
  done
  return 1
}

# Clicks at point X Y of the window launched last.
#   click X Y
click() { xdotool mousemove --sync $(( x + $1 )) $(( y + $2 )); xdotool click 1; }

# Opens the options, flips the switch at window point X Y, confirms.
#   option X Y
option() { click 358 36; sleep 0.8; click "$1" "$2"; sleep 0.3; click 250 329; }

# Prints "X Y W H" of a window on the screen.
window_geometry() {
  local id="$1"
  eval "$(xdotool getwindowgeometry --shell "$id")"
  echo "$X $Y $WIDTH $HEIGHT"
}

# Closes a window as the desktop does (Alt+F4 through the window manager)
# and waits for its program to end; its exit status is left in
# CLOSE_STATUS (not in a subshell: only this shell can wait for it).
close_window() {
  local id="$1" pid="$2"
  CLOSE_STATUS=0
  # Under load the window may not be active yet when alt+F4 is typed, so
  # the key goes nowhere: ask again every few seconds, and fail rather
  # than hang when the program never goes.
  local try
  for try in 1 2 3 4 5 6; do
    xdotool windowactivate --sync "$id" 2>/dev/null || true
    xdotool key alt+F4
    for _ in $(seq 100); do kill -0 "$pid" 2>/dev/null || break; sleep 0.05; done
    kill -0 "$pid" 2>/dev/null || break
  done
  if kill -0 "$pid" 2>/dev/null; then
    kill -0 "$OPENBOX_PID" 2>/dev/null || fail "the program did not close: openbox is gone: $(cat "$dir/openbox.log")"
    fail "the program did not close after alt+F4"
  fi
  wait "$pid" || CLOSE_STATUS=$?
}

# Writes a settings file whose best list holds the given rows as b1, b2,
# ... and the running user on rank 1.
#   write_best_list FILE ROW...
write_best_list() {
  local file="$1" i=1 row; shift
  mkdir -p "$(dirname "$file")"
  {
    echo "[Beste]"
    for row in "$@"; do echo "b$i=$row"; i=$(( i + 1 )); done
    echo "User=$(id -un)"
  } >"$file"
}

# Screenshot of the whole screen as PNG.
screenshot() { import -window root "$1"; }

# Number of pixels that differ between two pictures (0: identical).
pixel_difference() {
  compare -metric AE "$1" "$2" null: 2>&1 >/dev/null | awk '{print int($1)}'
}

# Retries a command every 0.1 s until it succeeds or SECONDS have passed,
# so that a slow or busy machine only makes the test slower.
#   wait_for SECONDS COMMAND...
wait_for() {
  local limit=$(( $1 * 10 )); shift
  for _ in $(seq "$limit"); do "$@" && return 0; sleep 0.1; done
  "$@"
}

# The screen's rectangle X Y W H equals the picture EXPECTED; the last
# screenshot's crop is left in OUT.
region_is() {
  local x="$1" y="$2" w="$3" h="$4" expected="$5" out="$6"
  import -window root -crop "${w}x${h}+${x}+${y}" +repage "$out" 2>/dev/null || return 1
  [ "$(pixel_difference "$out" "$expected")" = 0 ]
}

# The window at x y w h shows FRAME (a headless frame of scale 1) with
# every pixel as a uniform N x N block; the window's picture shrunk back to
# scale 1 is left in DIR/unscaled.png.
#   shown_in_blocks N FRAME
shown_in_blocks() {
  local n="$1" frame="$2"
  import -window root -crop "${w}x${h}+${x}+${y}" +repage "$dir/window.png" 2>/dev/null || return 1
  convert "$dir/window.png" -sample "$(( w / n ))x$(( h / n ))!" "$dir/unscaled.png"
  convert "$dir/unscaled.png" -sample "${w}x${h}!" "$dir/blocks.png"
  [ "$(pixel_difference "$dir/unscaled.png" "$frame")" = 0 ] &&
    [ "$(pixel_difference "$dir/blocks.png" "$dir/window.png")" = 0 ]
}

# Screenshots of the board (270 x 268 at its place in the window at x y)
# into $dir/frames, one after another, each by SHOT X Y W H FILE, until
# stop_board_shots.
#   start_board_shots SHOT
start_board_shots() {
  local shot="$1"
  mkdir -p "$dir/frames"
  rm -f "$dir/frames/"* "$dir/stop-frames"
  (
    for n in $(seq -w 200); do
      "$shot" $(( x + 50 )) $(( y + 70 )) 270 268 "$dir/frames/$n.ppm" 2>/dev/null || true
      [ -e "$dir/stop-frames" ] && break
    done
  ) &
  board_shots=$!
  E2E_PIDS+=($board_shots)
}
stop_board_shots() { touch "$dir/stop-frames"; wait "$board_shots" || true; }
# A screenshot of the X screen's rectangle X Y W H.
x_shot() { import -window root -crop "${3}x${4}+${1}+${2}" +repage "$5"; }

# The field the computer lit first, from screenshots of the board (270 x
# 268 at its place in the window) taken in their names' order while it
# played, and the window on the player's turn, TURN: once the board has
# shown bright with no field lit (the countdown), the first screenshot in
# which exactly one field's patch differs from the player's turn. Leaves
# the field's number (0 to 3) in lit, empty when none was seen.
#   lit_field FRAMES_DIR TURN
lit_field() {
  # A point on each of the four fields, in the order of their digits.
  local fx=(128 245 128 244) fy=(146 149 262 260)
  local frames="$1" board="$1/../board.ppm" frame f d patch bright=no differing
  convert "$2" -crop 270x268+50+70 +repage "$board"
  lit=""
  for frame in "$frames/"*.ppm; do
    differing=()
    for f in 0 1 2 3; do
      patch="8x8+$(( ${fx[$f]} - 50 - 4 ))+$(( ${fy[$f]} - 70 - 4 ))"
      d=$(compare -metric AE "${frame}[$patch]" "$board[$patch]" null: 2>&1 || true)
      [ "${d%% *}" = 0 ] || differing+=("$f")
    done
    if [ ${#differing[@]} = 0 ]; then
      bright=yes
    elif [ "$bright" = yes ] && [ ${#differing[@]} = 1 ]; then
      lit=${differing[0]}
      return 0
    fi
  done
}

# A window's top-left corner is at X Y.
window_at() {
  local id="$1" wx wy
  read -r wx wy _ _ < <(window_geometry "$id")
  [ "$wx" = "$2" ] && [ "$wy" = "$3" ]
}

# Enter starts a game in the window at x y w h; once the player is on
# turn, the window equals TURN (a headless frame of that turn), and `lit`
# holds the field (0 to 3) the computer lit: from screenshots of the board
# taken meanwhile, the first in which, after the board showed bright with
# no field lit (the countdown), exactly one field differs from TURN.
#   enter_and_find_lit TURN
enter_and_find_lit() {
  local turn="$1"
  start_board_shots x_shot
  xdotool key Return
  wait_for 10 region_is "$x" "$y" "$w" "$h" "$turn" "$dir/window.png" ||
    fail "$(pixel_difference "$dir/window.png" "$turn") pixels differ from the player's first turn"
  stop_board_shots
  lit_field "$dir/frames" "$turn"
  [ -n "$lit" ] || fail "no lit field seen in $(ls "$dir/frames" | wc -l) screenshots"
}
