#!/usr/bin/env bash
# The real program and the keeper of the shared file as its service runs
# it: the built quorlx-keeper, started by systemd-socket-activate on a
# socket of the test's own, for a folder of the test's own (the test build
# names that socket, and the account that serves it, instead of the
# installed ones).
# - Without the socket the game plays and saves into the player's own
#   file, and says once on stderr why.
# - Through the socket its saves reach the shared file, which the keeper
#   rewrites in place; the keeper is no child of the game, one process
#   for every connection, holding no connection between the game's reads
#   and saves; a keeper that has ended meanwhile is started again for the
#   next save.
# - A socket that answers nothing, a keeper that answers a byte every 3 s,
#   one whose queue is full and one of another account: the window comes
#   within the game's 10 s for an answer, a save gives the refusal box
#   within them, and nothing goes into the player's own file.
#   test_keeper.sh QUORLX_BINARY SCRATCH_DIR
source "$(dirname "$0")/lib.sh"
start_program_test "$1" "$2"
command -v systemd-socket-activate >/dev/null || skip "no systemd-socket-activate"
keeper_bin="$(dirname "$bin")/quorlx-keeper"
socket="$QUORLX_TEST_KEEPER_SOCKET"
own="$XDG_DATA_HOME/quorlx/QuorlX.mrk"

# --- No socket: the player's own file.
launch
option 190 111                               # sound off
wait_for 10 grep -q '^laut=0$' "$own" || fail "the options were not saved into the player's own file"
[ "$(grep -c . "$dir/quorlx.log")" = 1 ] && grep -q "no keeper .* ($socket is absent).* $own\$" "$dir/quorlx.log" ||
  fail "not one line on stderr about the absent keeper: $(cat "$dir/quorlx.log")"
close_window "$id" "$pid"
rm -f "$own"

# --- The keeper's service.
shared="$dir/shared"
mkdir -p "$shared"
file="$shared/QuorlX.mrk"
printf '[Beste]\nb1=042 Anna\n' >"$file"
: >"$file.journal"
chmod 0600 "$file" "$file.journal"
inode="$(stat -c %i "$file")"
systemd-socket-activate --listen="$socket" "$keeper_bin" "$shared" >>"$dir/service.log" 2>&1 &
keeper=$!
E2E_PIDS+=($keeper)
wait_for 10 test -S "$socket" || fail "the service did not listen: $(cat "$dir/service.log")"
: >"$dir/quorlx.log"
launch
[ "$(ps -o comm= -p "$keeper")" = quorlx-keeper ] || fail "no keeper serves the game: $(cat "$dir/service.log")"
[ "$(ps -o ppid= -p "$pid" | tr -d ' ')" != "$keeper" ] && ! pgrep -P "$pid" >/dev/null ||
  fail "the keeper and the game are related"
# Between its reads and saves the game holds no connection.
fds_of_keeper() { ls "/proc/$keeper/fd" | sort -n | tr '\n' ' '; }
wait_for 5 eval '[ "$(fds_of_keeper)" = "0 1 2 3 " ]' || fail "the keeper holds the descriptors $(fds_of_keeper)"
readlink "/proc/$keeper/fd/3" | grep -q "^socket:" || fail "no socket on 3"
option 190 111
wait_for 10 grep -q '^laut=0$' "$file" || fail "the options were not saved through the keeper: $(cat "$file")"
[ "$(stat -c %i "$file")" = "$inode" ] || fail "the file was replaced"
grep -q '^b1=042 Anna$' "$file" || fail "the list was lost"
[ ! -e "$own" ] || fail "the player's own file was written"
[ ! -s "$dir/quorlx.log" ] || fail "stderr: $(cat "$dir/quorlx.log")"
# The keeper ended meanwhile (as it does after a while without
# connections): the next save starts it again and lands.
kill "$keeper"
wait "$keeper" 2>/dev/null || true
systemd-socket-activate --listen="$socket" "$keeper_bin" "$shared" >>"$dir/service.log" 2>&1 &
keeper=$!
E2E_PIDS+=($keeper)
wait_for 10 test -S "$socket" || fail "the service did not listen again"
option 190 111
wait_for 10 grep -q '^laut=1$' "$file" || fail "the save after the keeper's end did not land: $(cat "$file")"
[ ! -s "$dir/quorlx.log" ] || fail "stderr: $(cat "$dir/quorlx.log")"
close_window "$id" "$pid"
kill "$keeper"
wait "$keeper" 2>/dev/null || true

box_shown() { [ "$(xwininfo -root -tree 2>/dev/null | grep -c '"QuorlX": ()' || true)" -ge 1 ]; }
now_ms() { echo $(( $(date +%s%N) / 1000000 )); }
# held_up SAID: the game meets the keeper the test set up: its window
# comes within the 10 s it waits for an answer, an options save gives the
# refusal box within them too, stderr says SAID (a pattern), and nothing
# goes into the player's own file.
held_up() {
  local t0
  : >"$dir/quorlx.log"
  t0=$(now_ms)
  E2E_WINDOW_WAIT=20 launch
  [ $(( $(now_ms) - t0 )) -le 13000 ] || fail "$1: the window came after $(( $(now_ms) - t0 )) ms"
  t0=$(now_ms)
  option 190 111
  wait_for 20 box_shown || fail "$1: no message box about the refused save"
  [ $(( $(now_ms) - t0 )) -le 13000 ] || fail "$1: the refusal came after $(( $(now_ms) - t0 )) ms"
  grep -q "$2" "$dir/quorlx.log" || fail "$1: stderr does not say '$2': $(cat "$dir/quorlx.log")"
  [ ! -e "$own" ] || fail "$1: the save went into the player's own file"
  # The box is a process of its own, the game's child.
  local c
  for c in $(pgrep -P "$pid" || true); do kill -9 "$c" 2>/dev/null || true; done
  kill -9 "$pid"
  wait "$pid" 2>/dev/null || true
  local i
  for i in $(seq 100); do box_shown || return 0; sleep 0.1; done
  fail "$1: the box outlived its game"
}
fake() {  # fake MODE: a keeper of the kind MODE (fake_keeper.py) on the socket
  rm -f "$socket" "$dir/fake-ready"
  python3 "$(dirname "$0")/fake_keeper.py" "$1" "$socket" "$dir/fake-ready" &
  fake_pid=$!
  E2E_PIDS+=($fake_pid)
  wait_for 10 test -e "$dir/fake-ready" || fail "the keeper that $1s did not start"
}
end_fake() { kill "$fake_pid"; wait "$fake_pid" 2>/dev/null || true; rm -f "$socket"; }

# --- A socket that nobody answers at.
rm -f "$socket"
python3 -c 'import socket, sys; socket.socket(socket.AF_UNIX).bind(sys.argv[1])' "$socket"
held_up "no listener" "keeper of the shared file at $socket gives no answer"
rm -f "$socket"
# --- A keeper that answers a byte every 3 s.
fake dribble
held_up "a dribbling keeper" "keeper of the shared file has gone or gives no answer"
end_fake
# --- A keeper whose queue is full: the connection waits, never longer
# than the game's time for an answer.
fake stall
held_up "a keeper that takes no connection" "keeper of the shared file at $socket gives no answer"
end_fake
# --- The real keeper under another account than the one the game trusts.
systemd-socket-activate --listen="$socket" "$keeper_bin" "$shared" >>"$dir/service.log" 2>&1 &
keeper=$!
E2E_PIDS+=($keeper)
wait_for 10 test -S "$socket" || fail "the service did not listen"
if [ "$(id -u)" = 0 ]; then
  # Root is trusted: the socket is listened on by another account.
  kill "$keeper"; wait "$keeper" 2>/dev/null || true; rm -f "$socket"
  other="$(mktemp -d /tmp/quorlx-other.XXXXXX)"
  chown nobody "$other"
  socket_was="$socket"
  socket="$other/keeper.socket"
  export QUORLX_TEST_KEEPER_SOCKET="$socket"
  setpriv --reuid=nobody --regid=nogroup --clear-groups /usr/bin/python3 -c \
    'import socket, sys, time; s = socket.socket(socket.AF_UNIX); s.bind(sys.argv[1]); s.listen(8); open(sys.argv[2], "w").close(); time.sleep(1e6)' \
    "$socket" "$other/ready" &
  keeper=$!
  E2E_PIDS+=($keeper)
  wait_for 10 test -e "$other/ready" || fail "no listener of another account"
  QUORLX_TEST_KEEPER_UID=1 held_up "a keeper of another account" "served by another account (uid $(id -u nobody))"
  kill "$keeper"; wait "$keeper" 2>/dev/null || true
  rm -rf "$other"
  socket="$socket_was"
  export QUORLX_TEST_KEEPER_SOCKET="$socket"
else
  QUORLX_TEST_KEEPER_UID=1 held_up "a keeper of another account" "served by another account (uid $(id -u))"
  kill "$keeper"; wait "$keeper" 2>/dev/null || true
fi
echo "PASS"
