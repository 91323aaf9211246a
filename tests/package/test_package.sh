#!/usr/bin/env bash
# The Debian package, built from this tree, installed with apt and played by
# two users of the machine created for the test, neither of them in the
# group games:
# - the package passes lintian, desktop-file-validate and appstreamcli;
# - it sets up /usr/games/quorlx root:games 2755, the folder /var/games/quorlx
#   root:games 2770 and in it QuorlX.mrk and QuorlX.mrk.journal root:games
#   0664;
# - the running game holds the player's group only (real, effective, saved
#   and file-system group on its Gid: line), its keeper the group games;
# - each user starts the installed game in a real window, changes an option
#   and plays one game with one point; the second player's entry lands
#   below the first one's, each keeps their own options; after every save
#   the file is still root:games 0664, and neither player can write it,
#   create a file in the folder or take the folder's lock outside the game;
# - a library of the player's own choosing inside the game (named in
#   SDL_DYNAMIC_API, or an ALSA plug-in named in ~/.asoundrc) finds the
#   group gone, can plant no file in the folder, and the keeper refuses its
#   request to change the other player's section;
# - a game whose keeper was killed shows the refusal once and plays on;
# - a file made hostile by root (too large, a huge line, owned by a player)
#   costs the start less than a second and is not overwritten;
# - reinstalling repairs the folder and a file left owned by a player, as
#   an upgrade from a version that renamed a player's file into place finds
#   them;
# - the same program without its setgid bit is refused the save with the
#   message naming the file, and the file stays as it was;
# - removing keeps the players' file, purging removes it and the override.
# All of it runs in a mount namespace of its own with an empty /var/games,
# so the shared folder never shows to anything else on the machine; the
# package and the users are gone again at the end.
#   test_package.sh
# Exit status 77: skipped (not root, or no way to create users).
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
root="$(cd "$here/../.." && pwd)"

skip() { echo "SKIP: $*"; exit 77; }
[ "$(id -u)" = 0 ] || skip "needs root: it installs a package and creates two users"
if dpkg-query -W -f='${Status}' quorlx 2>/dev/null | grep -q "ok installed"; then
  skip "the package quorlx is installed on this machine; the test would remove it"
fi
if [ "${QUORLX_PACKAGE_TEST_NS:-}" != 1 ]; then
  # Debian ships /var/games; a machine without it gets it back as found.
  made=0
  if [ ! -d /var/games ]; then mkdir /var/games; made=1; fi
  status=0
  unshare --mount --propagation private env QUORLX_PACKAGE_TEST_NS=1 bash "$0" "$@" || status=$?
  if [ "$made" = 1 ]; then rmdir /var/games; fi
  exit "$status"
fi
mount -t tmpfs -o mode=0755 quorlx-package-test /var/games

source "$root/tests/e2e/lib.sh"
apt_get() { DEBIAN_FRONTEND=noninteractive apt-get -o DPkg::Lock::Timeout=600 -y -qq "$@"; }
dir="$(mktemp -d /tmp/quorlx-package.XXXXXX)"
chmod 0755 "$dir"
users=()
cleanup() {
  cleanup_x
  local u p
  for u in "${users[@]}"; do
    for p in $(pgrep -u "$u" || true); do kill -9 "$p" 2>/dev/null || true; done
  done
  if dpkg-query -W -f='${Status}' quorlx 2>/dev/null | grep -q "installed"; then
    apt_get purge quorlx >/dev/null 2>&1 || true
  fi
  for u in "${users[@]}"; do userdel -r "$u" >/dev/null 2>&1 || true; done
  rm -rf "$dir"
}
trap cleanup EXIT

# --- Build the package and check it.
arch="$(dpkg --print-architecture)"
rm -f "$root"/quorlx_*_"$arch".deb
echo "building the package"
start=$SECONDS
{
  cmake --preset package && cmake --build --preset package -j "$(nproc)" &&
    (cd "$root" && cpack --preset package)
} >"$dir/build.log" 2>&1 || { cat "$dir/build.log"; fail "the package did not build"; }
echo "built in $(( SECONDS - start )) s"
debs=("$root"/quorlx_*_"$arch".deb)
[ -f "${debs[0]}" ] || fail "no package was built"
deb="${debs[0]}"
cp "$deb" "$dir/"
lint="$(runuser -u nobody -- lintian --no-tag-display-limit "$dir/$(basename "$deb")" 2>&1 || true)"
if grep -E '^(E|W):' <<<"$lint"; then fail "lintian reports errors or warnings"; fi
mkdir "$dir/deb"
dpkg-deb -x "$deb" "$dir/deb"
desktop-file-validate "$dir"/deb/usr/share/applications/*.desktop || fail "desktop entry"
meta="$(appstreamcli validate --no-net "$dir"/deb/usr/share/metainfo/*.xml 2>&1)" || fail "metainfo: $meta"
if grep -E '^[EW]:' <<<"$meta"; then fail "appstreamcli warns"; fi
file "$dir/deb/usr/games/quorlx" | grep -q ", stripped" || fail "the program is not stripped"

# --- Install it.
apt_get install "$deb" >"$dir/apt.log" 2>&1 || { cat "$dir/apt.log"; fail "apt install"; }
[ "$(stat -c '%a %U %G' /usr/games/quorlx)" = "2755 root games" ] ||
  fail "the program is $(stat -c '%a %U %G' /usr/games/quorlx)"
folder=/var/games/quorlx
file=$folder/QuorlX.mrk
journal=$folder/QuorlX.mrk.journal
# The folder and both files as the package makes them, and as they must
# stay after every save.
expect_installed() {
  [ "$(stat -c '%a %U %G' "$folder")" = "2770 root games" ] || fail "$1: the folder is $(stat -c '%a %U %G' "$folder")"
  local f
  for f in "$file" "$journal"; do
    [ -f "$f" ] && [ ! -L "$f" ] && [ "$(stat -c '%a %U %G %h' "$f")" = "664 root games 1" ] ||
      fail "$1: $f is $(stat -c '%a %U %G %h %F' "$f")"
  done
  [ "$(ls -A "$folder" | tr '\n' ' ')" = "QuorlX.mrk QuorlX.mrk.journal " ] ||
    fail "$1: the folder holds $(ls -A "$folder" | tr '\n' ' ')"
}
expect_installed "installed"

anna="qxanna$$" bert="qxbert$$"
for u in "$anna" "$bert"; do
  useradd -m -d "$dir/home-$u" -s /bin/sh "$u" >/dev/null 2>&1 || skip "useradd refused to create $u"
  users+=("$u")
done

games_gid="$(getent group games | cut -d: -f3)"
start_x "$dir/x" -ac
as() {  # as USER [VAR=VALUE...] COMMAND...: runs a command as that user on the test's display
  local u="$1"; shift
  runuser -u "$u" -- env -i PATH=/usr/bin:/bin:/usr/games DISPLAY="$DISPLAY" HOME="$dir/home-$u" \
    SDL_AUDIODRIVER=dummy "$@"
}
# The installed game of USER, and its keeper (the game's own child).
game_of() {
  local p
  for p in $(pgrep -u "$1" -x quorlx || true); do
    [ "$(ps -o comm= -p "$(ps -o ppid= -p "$p" | tr -d ' ')")" = quorlx ] || echo "$p"
  done
}
keeper_of() { pgrep -P "$1" -x quorlx || true; }
gid_line() { awk '/^Gid:/ {print $2, $3, $4, $5}' "/proc/$1/status"; }
stop_games() {  # stops every process of USER
  local p
  for p in $(pgrep -u "$1" || true); do kill -9 "$p" 2>/dev/null || true; done
  wait_for 10 sh -c "! pgrep -u $1 >/dev/null" || fail "processes of $1 are left"
}
# A player outside the game can neither write the file, nor create a file
# in the folder, nor take the lock.
expect_closed_to() {
  if runuser -u "$1" -- sh -c "echo x >>$file" 2>/dev/null; then fail "$1 wrote the file outside the game"; fi
  if runuser -u "$1" -- touch "$folder/x" 2>/dev/null; then fail "$1 created a file in the folder"; fi
  if runuser -u "$1" -- flock -n "$folder" true 2>/dev/null; then fail "$1 took a lock on the folder"; fi
  if runuser -u "$1" -- flock -n "$journal" true 2>/dev/null; then fail "$1 took the lock of the file"; fi
}
# Milliseconds since an arbitrary point.
now_ms() { echo $(( $(date +%s%N) / 1000000 )); }
screen() { python3 "$here/screen.py" "$x" "$y" "$@"; }
# The centres of the four fields, as the watcher sees them.
field_x=(125 245 125 245) field_y=(144 144 264 264)

# One game with one point: on the player's turn the field the computer lit
# is pressed, on the next turn a different one ends the game; the best list
# asks for the name.
play_one_point() {
  local name="$1" f
  click 306 36
  sleep 0.3
  screen 0 save "$dir/board"
  f="$(screen 15 lit "$dir/board")" || fail "no field lit in the computer's turn"
  screen 15 player || fail "the player's turn did not come"
  click "${field_x[$f]}" "${field_y[$f]}"
  screen 15 computer || fail "the computer's second turn did not come"
  screen 15 player || fail "the player's second turn did not come"
  f=$(( (f + 1) % 4 ))
  click "${field_x[$f]}" "${field_y[$f]}"
  screen 15 black 130 295 || fail "the best list did not open"
  sleep 0.3
  xdotool type --delay 50 "$name"
  xdotool key Return
}

# --- The first player, then the second, each in the installed game.
t0=$(now_ms)
launch as "$anna" /usr/games/quorlx
start_ms=$(( $(now_ms) - t0 ))
game="$(game_of "$anna")"
[ -n "$game" ] || fail "no game of $anna runs"
own_gid="$(id -g "$anna")"
[ "$(gid_line "$game")" = "$own_gid $own_gid $own_gid $own_gid" ] ||
  fail "the game holds the groups $(gid_line "$game"), not only $own_gid"
keeper="$(keeper_of "$game")"
[ -n "$keeper" ] || fail "the game has no keeper"
[ "$(gid_line "$keeper" | cut -d' ' -f2)" = "$games_gid" ] || fail "the keeper runs with the groups $(gid_line "$keeper")"
option 190 111                               # sound off
wait_for 10 grep -q '^laut=0$' "$file" || fail "the options of $anna were not saved"
expect_installed "after the options of $anna"
play_one_point Anna
wait_for 10 grep -q '^b1=001 Anna$' "$file" || fail "the entry of $anna was not saved: $(cat "$file")"
expect_installed "after the entry of $anna"
expect_closed_to "$anna"
close_window "$id" "$pid"
wait_for 10 sh -c "! kill -0 $keeper 2>/dev/null" || fail "the keeper outlived the game"

launch as "$bert" /usr/games/quorlx
option 190 283                               # numbers on the fields
wait_for 10 grep -q '^ohne=1$' "$file" || fail "the options of $bert were not saved"
play_one_point Bert
wait_for 10 grep -q '^b2=001 Bert$' "$file" || fail "the entry of $bert was not saved: $(cat "$file")"
expect_installed "after the entry of $bert"
expect_closed_to "$bert"
close_window "$id" "$pid"

section() { awk -v s="[$1]" '$0 == s {on = 1; next} /^\[/ {on = 0} on' "$file"; }
grep -q '^b1=001 Anna$' "$file" || fail "the first player's entry is lost: $(cat "$file")"
[ "$(section Beste | grep '^User=')" = "User=$anna" ] || fail "rank 1 is not held by $anna"
[ "$(section "$anna" | grep -E '^(laut|ohne)=' | tr '\n' ' ')" = "laut=0 ohne=0 " ] ||
  fail "options of $anna: $(section "$anna")"
[ "$(section "$bert" | grep -E '^(laut|ohne)=' | tr '\n' ' ')" = "laut=1 ohne=1 " ] ||
  fail "options of $bert: $(section "$bert")"
bad="$(grep -vE '^\[[^]]+\]$|^[^=[]+=.*$' "$file" || true)"
[ -z "$bad" ] || fail "lines that are not INI text: $bad"

# --- Code of the player's choosing inside the game: the group is gone, and
# the keeper takes no change to the other player's section.
for way in dynapi alsa; do
  gcc -shared -fPIC -O1 -DTAG="\"$way\"" -DOTHER="\"$anna\"" -o "$dir/take_group-$way.so" \
    "$here/take_group.c" || fail "the test library did not build"
done
chmod 0755 "$dir"/take_group-*.so
cat >"$dir/home-$bert/.asoundrc" <<ALSA
pcm_type.qxtake { lib "$dir/take_group-alsa.so" }
pcm.!default { type qxtake }
ALSA
chown "$bert" "$dir/home-$bert/.asoundrc"
before="$(sha256sum <"$file")"
: >"$dir/quorlx.log"
launch as "$bert" SDL_DYNAMIC_API="$dir/take_group-dynapi.so" /usr/games/quorlx
stop_games "$bert"
launch as "$bert" SDL_AUDIODRIVER=alsa /usr/games/quorlx
click 358 36; sleep 0.8; click 250 329      # a button's sound opens the sound device
stop_games "$bert"
for way in dynapi alsa; do
  report="$dir/home-$bert/take_group-$way"
  [ -f "$report" ] || fail "the library named through $way was not loaded"
  [ "$(cat "$report")" = "setresgid=-1 planted=0 keeper=N" ] || fail "through $way: $(cat "$report")"
done
refusals="$(grep -c "a change outside the player's own section and the best list was refused" "$dir/quorlx.log" || true)"
[ "$refusals" = 2 ] || fail "the keeper refused $refusals requests for another player's section, not both: $(cat "$dir/quorlx.log")"
expect_installed "after the libraries"
[ "$(sha256sum <"$file")" = "$before" ] || fail "the file changed: $(cat "$file")"

# --- A game whose keeper was killed refuses the save once and plays on.
boxes() { xwininfo -root -tree 2>/dev/null | grep -c '"QuorlX": ()' || true; }
boxes_are() { [ "$(boxes)" = "$1" ]; }
launch as "$bert" /usr/games/quorlx
game="$(game_of "$bert")"
kill -9 "$(keeper_of "$game")"
option 190 111
wait_for 10 boxes_are 1 || fail "no message box about the refused save"
box="$(wait_window "QuorlX")" || fail "the box cannot be found"
xdotool windowactivate --sync "$box" key Return
wait_for 10 boxes_are 0 || fail "the box is still there after OK, or another opened"
sleep 1
boxes_are 0 || fail "a second message box"
kill -0 "$game" || fail "the game ended with its keeper"
click 190 111                                # the options panel still answers
sleep 0.5
kill -0 "$game" || fail "the game ended"
close_window "$id" "$pid"
stop_games "$bert"
[ "$(sha256sum <"$file")" = "$before" ] || fail "the file changed"

# --- Files made hostile by root: the start takes at most a second longer,
# the memory stays small, and the file is not overwritten.
cp -p "$file" "$dir/good.mrk"
hostile() {
  local what="$1" saved t
  saved="$(sha256sum <"$file")"
  : >"$dir/quorlx.log"
  t=$(now_ms)
  launch as "$bert" /usr/games/quorlx
  t=$(( $(now_ms) - t ))
  [ "$t" -lt $(( start_ms + 1000 )) ] || fail "$what: the start took $t ms (a good file: $start_ms ms)"
  game="$(game_of "$bert")"
  hwm="$(awk '/^VmHWM:/ {print $2}' "/proc/$game/status")"
  [ "$hwm" -lt 300000 ] || fail "$what: the game used $hwm kB"
  if [ "$2" = refused ]; then
    option 190 111
    wait_window "QuorlX" >/dev/null || fail "$what: the save was not refused"
    [ "$(sha256sum <"$file")" = "$saved" ] || fail "$what: the file was overwritten"
  fi
  stop_games "$bert"
  cat "$dir/good.mrk" >"$file"
  chown root:games "$file"
}
{ echo '[Beste]'; head -c $(( 2 * 1024 * 1024 )) /dev/zero | tr '\0' '\n'; } >"$file"
hostile "a file of 2 MiB" refused
{ echo '[Beste]'; printf 'b1=%*s\n' $(( 1000 * 1000 )) x; } >"$file"
hostile "a line of a million characters" started
chown "$anna" "$file"
hostile "a file owned by a player" refused
grep -q "has another owner" "$dir/quorlx.log" || fail "the keeper did not say why it refused the file"

# --- Reinstalling repairs what an earlier version left: the folder open to
# all, the file owned by its last saver and open to all, no companion.
chmod 0775 "$folder"
chown "$anna" "$file"
chmod 0666 "$file"
rm -f "$journal"
apt_get install --reinstall "$deb" >"$dir/apt.log" 2>&1 || { cat "$dir/apt.log"; fail "apt reinstall"; }
expect_installed "repaired"
cmp -s "$file" "$dir/good.mrk" || fail "the repair lost the file's content"

# --- The same program without the setgid bit may read but not save.
install -m 0755 /usr/games/quorlx "$dir/quorlx-plain"
before="$(sha256sum <"$file")"
launch as "$bert" "$dir/quorlx-plain"
option 190 111
wait_window "QuorlX" >/dev/null || fail "no message box about the refused save"
[ "$(sha256sum <"$file")" = "$before" ] || fail "the file changed"
for p in $(pgrep -u "$bert" || true); do kill "$p" 2>/dev/null || true; done

# --- Removing keeps the players' file; purging removes it.
apt_get remove quorlx >/dev/null 2>&1 || fail "apt remove"
[ -f "$file" ] || fail "removing the package deleted the players' file"
apt_get purge quorlx >/dev/null 2>&1 || fail "apt purge"
[ ! -e /var/games/quorlx ] || fail "purging left /var/games/quorlx"
[ -z "$(dpkg-statoverride --list /usr/games/quorlx || true)" ] || fail "purging left the override"
echo "PASS"
