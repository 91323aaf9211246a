#!/usr/bin/env bash
# The real program with the keeper of its shared file (started here for a
# folder of the test's own, which only test builds allow): the keeper is
# the game's child with no environment and no descriptor but its socket
# and the standard three; the game's saves reach the file through it and
# keep the file in place; kill -9 of the game leaves no keeper behind.
#   test_keeper.sh QUORLX_BINARY SCRATCH_DIR
source "$(dirname "$0")/lib.sh"
start_program_test "$1" "$2"
shared="$dir/shared"
mkdir -p "$shared"
file="$shared/QuorlX.mrk"
printf '[Beste]\nb1=042 Anna\n' >"$file"
: >"$file.journal"
inode="$(stat -c %i "$file")"

launch env QUORLX_TEST_KEEPER_FOLDER="$shared" "$bin"
keeper="$(pgrep -P "$pid" -x quorlx || true)"
[ -n "$keeper" ] || fail "the game has no keeper"
[ ! -s "/proc/$keeper/environ" ] || fail "the keeper kept an environment: $(tr '\0' ' ' <"/proc/$keeper/environ")"
fds="$(ls "/proc/$keeper/fd" | sort -n | tr '\n' ' ')"
[ "$fds" = "0 1 2 3 " ] || fail "the keeper holds the descriptors $fds"
readlink "/proc/$keeper/fd/3" | grep -q "^socket:" || fail "no socket on 3"
# The options saved through the keeper: the same file, a new line in it.
option 190 111
wait_for 10 grep -q '^laut=0$' "$file" || fail "the options were not saved: $(cat "$file")"
[ "$(stat -c %i "$file")" = "$inode" ] || fail "the file was replaced"
grep -q '^b1=042 Anna$' "$file" || fail "the list was lost"

kill -9 "$pid"
wait "$pid" 2>/dev/null || true
wait_for 5 sh -c "! kill -0 $keeper 2>/dev/null" || fail "the keeper outlived the killed game"
echo "PASS"
