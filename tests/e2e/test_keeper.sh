#!/usr/bin/env bash
# The real program and the keeper of the shared file as its service runs
# it: the built quorlx-keeper, started by systemd-socket-activate for each
# connection to a socket of the test's own, for a folder of the test's own
# (the test build names that socket instead of the installed one).
# - Without the socket the game plays and saves into the player's own
#   file, and says once on stderr why.
# - Through the socket its saves reach the shared file, which the keeper
#   rewrites in place; the keeper is no child of the game and holds no
#   descriptor but its connection and the standard three; it ends with the
#   game.
# - A socket that answers nothing gives the refusal box; nothing goes into
#   the player's own file.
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
systemd-socket-activate --accept --listen="$socket" "$keeper_bin" "$shared" >>"$dir/service.log" 2>&1 &
service=$!
E2E_PIDS+=($service)
wait_for 10 test -S "$socket" || fail "the service did not listen: $(cat "$dir/service.log")"
: >"$dir/quorlx.log"
launch
keeper="$(pgrep -P "$service" -x quorlx-keeper || true)"
[ -n "$keeper" ] || fail "no keeper serves the game: $(cat "$dir/service.log")"
[ "$(ps -o ppid= -p "$pid" | tr -d ' ')" != "$keeper" ] && ! pgrep -P "$pid" >/dev/null ||
  fail "the keeper and the game are related"
fds="$(ls "/proc/$keeper/fd" | sort -n | tr '\n' ' ')"
[ "$fds" = "0 1 2 3 " ] || fail "the keeper holds the descriptors $fds"
readlink "/proc/$keeper/fd/3" | grep -q "^socket:" || fail "no socket on 3"
option 190 111
wait_for 10 grep -q '^laut=0$' "$file" || fail "the options were not saved through the keeper: $(cat "$file")"
[ "$(stat -c %i "$file")" = "$inode" ] || fail "the file was replaced"
grep -q '^b1=042 Anna$' "$file" || fail "the list was lost"
[ ! -e "$own" ] || fail "the player's own file was written"
[ ! -s "$dir/quorlx.log" ] || fail "stderr: $(cat "$dir/quorlx.log")"
close_window "$id" "$pid"
wait_for 5 sh -c "! kill -0 $keeper 2>/dev/null" || fail "the keeper outlived the game"
kill "$service"
wait "$service" 2>/dev/null || true

# --- A socket that nobody answers at: the refusal, no private file.
rm -f "$socket"
python3 -c 'import socket, sys; socket.socket(socket.AF_UNIX).bind(sys.argv[1])' "$socket"
: >"$dir/quorlx.log"
launch
option 190 111
box_shown() { [ "$(xwininfo -root -tree 2>/dev/null | grep -c '"QuorlX": ()' || true)" -ge 1 ]; }
wait_for 10 box_shown || fail "no message box about the refused save"
grep -q "keeper of the shared file at $socket gives no answer" "$dir/quorlx.log" ||
  fail "stderr does not say that the keeper gives no answer: $(cat "$dir/quorlx.log")"
[ ! -e "$own" ] || fail "the save went into the player's own file"
echo "PASS"
