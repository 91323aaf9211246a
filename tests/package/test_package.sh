#!/usr/bin/env bash
# The Debian package, built from this tree, on a machine as Debian 12 leaves
# it: no /var/games, no service manager running. Played by two users of the
# machine created for the test, neither of them in the group games:
# - the package passes lintian, desktop-file-validate and appstreamcli, and
#   its installed units systemd-analyze verify;
# - it installs cleanly: /usr/games/quorlx and its keeper carry no set-id
#   bit; the keeper's account quorlx owns the state folder /var/lib/quorlx
#   (0700) and in it QuorlX.mrk and QuorlX.mrk.journal (0600);
# - without the keeper's socket a player's game starts, plays and saves
#   into her own file, and says once on stderr why;
# - with the keeper's service, started as its units say by
#   systemd-socket-activate on the unit's socket under the service's
#   account (one keeper for every game), the two players share one list
#   and each keeps her options;
#   neither can read or write the file, open the folder or take the lock
#   outside the game; the keeper runs under the account, no child of the
#   game, and its reports go to the service, not to the player;
#   SO_PEERCRED decides the section, whatever a program of the player's
#   sends;
# - a player who stops everything she may signal, after keeping the keeper
#   busy and holding her share of connections with answers she never
#   takes, with a full pipe on her stderr, delays another player's save by
#   no more than without her;
# - a socket that answers nothing gives the refusal box, and nothing goes
#   into the player's own file;
# - removing keeps the players' file, purging leaves nothing (no file, no
#   account, no unit's link);
# - an upgrade from the package of version 1.3 (built from this
#   repository's history, on a /var/games of the test's own) carries every
#   row and section into the service's file, removes the old folder and
#   the old set-id override; a hard link and symbolic links that a member
#   of games planted in the old folder (one in the old file's place) leave
#   the links' target untouched, and nothing is carried through a link;
#   an old file too large to carry over is kept as QuorlX.mrk.1.3;
# - postinst, run 100 times while the service's account swaps a link in
#   and out of the file's place, changes no file of root's and copies none
#   into the account's folder;
# - under a real systemd as PID 1, in a Debian 12 machine booted for the
#   test (in_systemd.sh): install, two players, the journal, one player's
#   attacks, a stopped socket, remove, purge and the upgrade from 1.3.
# All of it runs in a mount namespace of its own, whose /var is the
# machine's own folders without /var/games; the package, the account and
# the users are gone again at the end.
#   test_package.sh
# Exit status 77: skipped (not root, or no way to create users).
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
root="$(cd "$here/../.." && pwd)"
# The last commit of version 1.3.
old_commit=f6f5d1e45cdb0ec55c395ee7a788d07652220af6

skip() { echo "SKIP: $*"; exit 77; }
[ "$(id -u)" = 0 ] || skip "needs root: it installs a package and creates users"
if dpkg-query -W -f='${Status}' quorlx 2>/dev/null | grep -q "ok installed"; then
  skip "the package quorlx is installed on this machine; the test would remove it"
fi
if getent passwd quorlx >/dev/null; then skip "the account quorlx exists on this machine"; fi
if [ "${QUORLX_PACKAGE_TEST_NS:-}" != 1 ]; then
  exec unshare --mount --propagation private env QUORLX_PACKAGE_TEST_NS=1 bash "$0" "$@"
fi
# /var as the machine has it, less /var/games.
source "$here/private_var.sh"
private_var || { echo "FAIL: /var/games is still there"; exit 1; }

source "$root/tests/e2e/lib.sh"
apt_get() { DEBIAN_FRONTEND=noninteractive apt-get -o DPkg::Lock::Timeout=600 -y -qq "$@"; }
dir="$(mktemp -d /tmp/quorlx-package.XXXXXX)"
chmod 0755 "$dir"
users=()
service=""
socket=/run/quorlx.socket
machine_cleanup=""
cleanup() {
  local u p
  if [ -n "$machine_cleanup" ]; then "$machine_cleanup"; fi
  # The jobs of the test first, stopped ones too: cleanup_x waits for
  # every one.
  if [ -n "$service" ]; then kill "$service" 2>/dev/null || true; fi
  for u in "${users[@]}" quorlx; do
    for p in $(pgrep -u "$u" 2>/dev/null || true); do kill -9 "$p" 2>/dev/null || true; done
  done
  for p in $(jobs -p); do kill -CONT "$p" 2>/dev/null; kill -9 "$p" 2>/dev/null || true; done
  cleanup_x
  rm -f "$socket"
  if dpkg-query -W -f='${Status}' quorlx 2>/dev/null | grep -q "installed"; then
    apt_get purge quorlx >/dev/null 2>&1 || true
  fi
  for u in "${users[@]}"; do userdel -r "$u" >/dev/null 2>&1 || true; done
  rm -rf "$dir"
}
trap cleanup EXIT

jobs=$(( $(nproc) < 8 ? $(nproc) : 8 ))
# build_package SOURCE: the package of the tree SOURCE, in SOURCE.
build_package() {
  {
    (cd "$1" && cmake --preset package && cmake --build --preset package -j "$jobs" && cpack --preset package)
  } >"$dir/build.log" 2>&1 || { cat "$dir/build.log"; fail "the package of $1 did not build"; }
}

# --- Build the package and check it.
arch="$(dpkg --print-architecture)"
rm -f "$root"/quorlx_*_"$arch".deb
echo "building the package"
start=$SECONDS
build_package "$root"
echo "built in $(( SECONDS - start )) s"
debs=("$root"/quorlx_*_"$arch".deb)
[ -f "${debs[0]}" ] || fail "no package was built"
deb="$dir/$(basename "${debs[0]}")"
cp "${debs[0]}" "$deb"
lint="$(runuser -u nobody -- lintian --tag-display-limit 0 "$deb" 2>&1 || true)"
if grep -E '^(E|W):' <<<"$lint"; then fail "lintian reports errors or warnings"; fi
mkdir "$dir/deb"
dpkg-deb -x "$deb" "$dir/deb"
desktop-file-validate "$dir"/deb/usr/share/applications/*.desktop || fail "desktop entry"
meta="$(appstreamcli validate --no-net "$dir"/deb/usr/share/metainfo/*.xml 2>&1)" || fail "metainfo: $meta"
if grep -E '^[EW]:' <<<"$meta"; then fail "appstreamcli warns"; fi
file "$dir/deb/usr/games/quorlx" | grep -q ", stripped" || fail "the program is not stripped"

# --- Install it.
apt_get install "$deb" >"$dir/apt.log" 2>&1 || { cat "$dir/apt.log"; fail "apt install"; }
[ "$(dpkg-query -W -f='${Status}' quorlx)" = "install ok installed" ] ||
  fail "the package is $(dpkg-query -W -f='${Status}' quorlx)"
[ "$(stat -c '%a %U %G' /usr/games/quorlx)" = "755 root root" ] ||
  fail "the program is $(stat -c '%a %U %G' /usr/games/quorlx)"
setid="$(dpkg -L quorlx | xargs -d '\n' stat -c '%A %n' | awk '$1 ~ /^-.*[sS]/ {print $2}')"
[ -z "$setid" ] || fail "the package installs set-id files: $setid"
units=/lib/systemd/system
systemd-analyze verify "$units/quorlx-keeper.socket" "$units/quorlx-keeper.service" >"$dir/verify.log" 2>&1 ||
  { cat "$dir/verify.log"; fail "systemd-analyze verify"; }
[ ! -e /var/games ] || fail "the package made /var/games"
[ ! -e "$socket" ] || fail "a socket is there without a service manager"
account="$(sed -n 's/^User=//p' "$units/quorlx-keeper.service")"
[ "$account" = quorlx ] || fail "the service runs as '$account'"
[ "$(sed -n 's/^ListenStream=//p' "$units/quorlx-keeper.socket")" = "$socket" ] || fail "the unit listens elsewhere"
[ "$(getent passwd quorlx | cut -d: -f3)" -lt 1000 ] || fail "the account quorlx is no system account"
folder=/var/lib/quorlx
file=$folder/QuorlX.mrk
journal=$folder/QuorlX.mrk.journal
# The folder and both files as the package makes them, and as they must
# stay after every save.
expect_installed() {
  [ "$(stat -c '%a %U %G' "$folder")" = "700 quorlx quorlx" ] || fail "$1: the folder is $(stat -c '%a %U %G' "$folder")"
  local f
  for f in "$file" "$journal"; do
    [ -f "$f" ] && [ ! -L "$f" ] && [ "$(stat -c '%a %U %G %h' "$f")" = "600 quorlx quorlx 1" ] ||
      fail "$1: $f is $(stat -c '%a %U %G %h %F' "$f")"
  done
  # The keeper's own note of when each player's last entry was taken.
  if [ -e "$folder/QuorlX.mrk.times" ]; then
    [ "$(stat -c '%a %U %F' "$folder/QuorlX.mrk.times")" = "600 quorlx regular file" ] ||
      fail "$1: QuorlX.mrk.times is $(stat -c '%a %U %F' "$folder/QuorlX.mrk.times")"
  fi
  [ "$(ls -A "$folder" | grep -vx QuorlX.mrk.times | tr '\n' ' ')" = "QuorlX.mrk QuorlX.mrk.journal " ] ||
    fail "$1: the folder holds $(ls -A "$folder" | tr '\n' ' ')"
}
expect_installed "installed"

anna="qxanna$$" bert="qxbert$$"
for u in "$anna" "$bert"; do
  useradd -m -d "$dir/home-$u" -s /bin/sh "$u" >/dev/null 2>&1 || skip "useradd refused to create $u"
  users+=("$u")
done

start_x "$dir/x" -ac
as() {  # as USER [VAR=VALUE...] COMMAND...: runs a command as that user on the test's display
  local u="$1"; shift
  runuser -u "$u" -- env -i PATH=/usr/bin:/bin:/usr/games DISPLAY="$DISPLAY" HOME="$dir/home-$u" \
    SDL_AUDIODRIVER=dummy "$@"
}
own_file() { echo "$dir/home-$1/.local/share/quorlx/QuorlX.mrk"; }
stop_games() {  # stops every process of USER
  local p
  for p in $(pgrep -u "$1" || true); do kill -9 "$p" 2>/dev/null || true; done
  wait_for 10 sh -c "! pgrep -u $1 >/dev/null" || fail "processes of $1 are left"
}
# Milliseconds since an arbitrary point.
now_ms() { echo $(( $(date +%s%N) / 1000000 )); }
screen() { python3 "$here/screen.py" "$x" "$y" "$@"; }
# What the created players run lies where they may read it: the clone may
# lie in a folder only root may enter (root's home).
asker="$dir/ask_keeper.py"
install -m 0755 "$here/ask_keeper.py" "$asker"
ask() { local u="$1"; shift; runuser -u "$u" -- python3 "$asker" "$socket" "$@"; }
box_shown() { [ "$(xwininfo -root -tree 2>/dev/null | grep -c '"QuorlX": ()' || true)" -ge 1 ]; }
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

echo "- without the service"
# --- No service manager: the player's own file, said once.
launch as "$anna" /usr/games/quorlx
option 190 111                               # sound off
wait_for 10 grep -q '^laut=0$' "$(own_file "$anna")" || fail "the options were not saved into the player's own file"
[ "$(grep -c "no keeper of the shared best list .*$socket is absent" "$dir/quorlx.log")" = 1 ] ||
  fail "stderr does not say once why the player's own file is used: $(cat "$dir/quorlx.log")"
close_window "$id" "$pid"
[ ! -s "$file" ] || fail "the shared file was written"
rm -f "$(own_file "$anna")"

# --- The keeper's service, as its units say: one keeper for every
# connection to the unit's socket (SocketMode=0666), under the account.
keeper_command="$(sed -n 's/^ExecStart=//p' "$units/quorlx-keeper.service")"
start_service() {
  # shellcheck disable=SC2086  # the unit's command line, split as systemd splits it
  systemd-socket-activate --listen="$socket" \
    setpriv --reuid="$account" --regid="$account" --clear-groups --no-new-privs $keeper_command \
    >>"$dir/service.log" 2>&1 &
  service=$!
  wait_for 10 test -S "$socket" || fail "the service does not listen: $(cat "$dir/service.log")"
  chmod 0666 "$socket"
}
stop_service() {
  kill "$service"
  wait "$service" 2>/dev/null || true
  service=""
  rm -f "$socket"
}
# The keepers that run, and the installed game of USER.
keepers() { pgrep -u "$account" -x quorlx-keeper || true; }
game_of() { pgrep -u "$1" -x quorlx || true; }
# A player outside the game can neither read nor write the file, nor open
# the folder, nor take the lock.
expect_closed_to() {
  if runuser -u "$1" -- cat "$file" >/dev/null 2>&1; then fail "$1 read the file outside the game"; fi
  if runuser -u "$1" -- sh -c "echo x >>$file" 2>/dev/null; then fail "$1 wrote the file outside the game"; fi
  if runuser -u "$1" -- ls "$folder" >/dev/null 2>&1; then fail "$1 opened the folder"; fi
  if runuser -u "$1" -- flock -n "$journal" true 2>/dev/null; then fail "$1 took the lock of the file"; fi
}
start_service
: >"$dir/quorlx.log"
t0=$(now_ms)
launch as "$anna" /usr/games/quorlx
start_ms=$(( $(now_ms) - t0 ))
keeper="$(keepers)"
game="$(game_of "$anna")"
[ "$(wc -w <<<"$keeper")" = 1 ] || fail "not one keeper serves the game: '$keeper'"
[ "$keeper" = "$service" ] || fail "the keeper is not the service's process"
[ "$(awk '/^Uid:/ {print $2, $3, $4, $5}' "/proc/$keeper/status")" = "$(id -u quorlx) $(id -u quorlx) $(id -u quorlx) $(id -u quorlx)" ] ||
  fail "the keeper runs as $(awk '/^Uid:/' "/proc/$keeper/status")"
own_gid="$(id -g "$anna")"
[ "$(awk '/^Gid:/ {print $2, $3, $4, $5}' "/proc/$game/status")" = "$own_gid $own_gid $own_gid $own_gid" ] ||
  fail "the game holds the groups $(awk '/^Gid:/' "/proc/$game/status")"
if runuser -u "$anna" -- kill -STOP "$keeper" 2>/dev/null; then fail "$anna may signal her keeper"; fi
option 190 111                               # sound off
wait_for 10 grep -q '^laut=0$' "$file" || fail "the options of $anna were not saved"
expect_installed "after the options of $anna"
play_one_point Anna
wait_for 10 grep -q '^b1=001 Anna$' "$file" || fail "the entry of $anna was not saved: $(cat "$file")"
expect_installed "after the entry of $anna"
expect_closed_to "$anna"
close_window "$id" "$pid"
# The game held a connection only while it read or saved.
wait_for 5 eval '[ "$(ls "/proc/$keeper/fd" | wc -l)" = 4 ]' ||
  fail "the keeper holds $(ls "/proc/$keeper/fd" | wc -l) descriptors"
[ ! -s "$dir/quorlx.log" ] || fail "the game said: $(cat "$dir/quorlx.log")"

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
for f in "$anna" "$bert"; do [ ! -e "$(own_file "$f")" ] || fail "$f got a file of her own"; done

echo "- the connection decides"
# --- The connection decides whose section changes, whatever is asked.
: >"$dir/service.log"
[ "$(ask "$bert" write "$anna" laut 9)" = N ] || fail "$bert changed the section of $anna"
[ "$(ask "$bert" write "$bert" laut 1)" = Y ] || fail "$bert could not save her own section"
section "$anna" | grep -q '^laut=0$' || fail "the section of $anna changed: $(section "$anna")"
grep -q "refused" "$dir/service.log" || fail "the keeper did not report the refusal to the service"

echo "- a stopped player"
# --- A player who keeps her keeper busy and then stops everything she may
# signal, her stderr a full pipe, delays nobody's save.
laut_of() { section "$1" | grep '^laut=' || true; }
changed() { [ "$(laut_of "$1")" != "$2" ]; }
save_ms() {  # the time of one options save of USER through the game's panel, in ms
  local u="$1" before t
  launch as "$u" /usr/games/quorlx
  before="$(laut_of "$u")"
  option 190 111
  t=$(now_ms)
  wait_for 10 changed "$u" "$before" || fail "the save of $u did not land"
  echo $(( $(now_ms) - t ))
  close_window "$id" "$pid"
}
alone_ms="$(save_ms "$bert")"
runuser -u "$anna" -- sh -c "python3 '$asker' '$socket' hog '$bert' '$dir/home-$anna/hogging' 2>&1 | sleep 1000000" &
wait_for 20 test -e "$dir/home-$anna/hogging" || fail "the busy player's program did not come to its end"
launch as "$anna" sh -c '/usr/games/quorlx 2>&1 | sleep 1000000'
# Out of the way of the other player's window, which is found by its name.
xdotool windowminimize --sync "$id" || fail "the window of $anna cannot be minimised"
runuser -u "$anna" -- kill -STOP -1 || true
busy="$(pgrep -u "$account" -x quorlx-keeper | tr '\n' ' ')"
for p in $busy; do
  [ "$(ps -o stat= -p "$p" | cut -c1)" != T ] || fail "a keeper was stopped"
done
with_ms="$(save_ms "$bert")"
[ "$with_ms" -le $(( alone_ms + 1000 )) ] ||
  fail "the save took $with_ms ms beside the stopped player, $alone_ms ms without her"
echo "a save through the keeper: $alone_ms ms alone, $with_ms ms beside a stopped player"
runuser -u "$anna" -- kill -CONT -1 || true
stop_games "$anna"

echo "- a file of another owner"
# --- A file whose owner is not the service's: refused and said, not used.
cp -p "$file" "$dir/good.mrk"
chown "$bert" "$file"
: >"$dir/service.log"
launch as "$bert" /usr/games/quorlx
option 190 111
wait_for 10 box_shown || fail "a file of another owner: the save was not refused"
grep -Eq "$file (cannot be opened|has another owner)" "$dir/service.log" ||
  fail "the keeper did not say why it refused the file: $(cat "$dir/service.log")"
stop_games "$bert"
chown quorlx "$file"
cmp -s "$file" "$dir/good.mrk" || fail "the file of another owner was overwritten"

echo "- a socket that answers nothing"
# --- A socket that answers nothing: the refusal, no file of her own.
stop_service
python3 -c 'import socket, sys; socket.socket(socket.AF_UNIX).bind(sys.argv[1])' "$socket"
chmod 0666 "$socket"
: >"$dir/quorlx.log"
launch as "$bert" /usr/games/quorlx
option 190 111
wait_for 10 box_shown || fail "a socket that answers nothing: no refusal box"
[ ! -e "$(own_file "$bert")" ] || fail "the save went into the player's own file"
stop_games "$bert"
rm -f "$socket"
cmp -s "$file" "$dir/good.mrk" || fail "the file changed"

echo "- root's script and a racing account"
# --- postinst on a state folder that is there, while the account swaps a
# link in and out of the file's place: to a root-owned 0644 file (which a
# chmod would make 0600) and, beside a second name of the file, to a
# root-only one (which a copy would carry into the account's file). Root's
# files stay as they were, every time.
cp -p "$file" "$dir/good.mrk"
printf 'world readable\n' >"$dir/decoy-mode"
chmod 0644 "$dir/decoy-mode"
printf 'root only\n' >"$dir/decoy-secret"
chmod 0600 "$dir/decoy-secret"
race() {  # race KIND RUNS: postinst RUNS times beside a racer of KIND
  local racer p
  setpriv --reuid="$account" --regid="$account" --clear-groups bash -c '
    cd "$1" || exit 1
    while :; do
      if [ "$2" = copy ]; then ln -f QuorlX.mrk.journal QuorlX.mrk 2>/dev/null; fi
      ln -sfn "$3" x && mv -fT x QuorlX.mrk
      : >y && mv -fT y QuorlX.mrk
    done' racer "$folder" "$1" "$dir/decoy-$([ "$1" = copy ] && echo secret || echo mode)" &
  racer=$!
  for p in $(seq "$2"); do
    DPKG_MAINTSCRIPT_PACKAGE=quorlx DPKG_MAINTSCRIPT_NAME=postinst /var/lib/dpkg/info/quorlx.postinst configure 1.4 >/dev/null 2>&1 || { kill "$racer"; fail "postinst failed beside the racer"; }
  done
  kill "$racer"
  wait "$racer" 2>/dev/null || true
}
race chmod 100
[ "$(stat -c '%a %U' "$dir/decoy-mode")" = "644 root" ] || fail "postinst changed the mode of a root file: $(stat -c '%a %U' "$dir/decoy-mode")"
race copy 100
[ "$(stat -c '%a %U' "$dir/decoy-secret")" = "600 root" ] || fail "postinst changed a root-only file"
if grep -rqs "root only" "$folder"; then fail "postinst copied a root-only file into the account's folder"; fi
rm -f "$folder/x" "$folder/y" "$file"
cp -p "$dir/good.mrk" "$file"
chown quorlx:quorlx "$file"
DPKG_MAINTSCRIPT_PACKAGE=quorlx DPKG_MAINTSCRIPT_NAME=postinst /var/lib/dpkg/info/quorlx.postinst configure 1.4 >/dev/null
expect_installed "after the racers"

echo "- remove and purge"
# --- Removing keeps the players' file; purging leaves nothing.
expect_purged() {
  [ ! -e "$folder" ] || fail "$1: $folder is left"
  [ ! -e /var/games/quorlx ] || fail "$1: /var/games/quorlx is left"
  [ ! -e /usr/games/quorlx ] && [ ! -e /usr/lib/quorlx ] || fail "$1: the programs are left"
  ! getent passwd quorlx >/dev/null || fail "$1: the account quorlx is left"
  ! getent group quorlx >/dev/null || fail "$1: the group quorlx is left"
  [ -z "$(find /etc/systemd /var/lib/systemd -name '*quorlx*' 2>/dev/null)" ] ||
    fail "$1: left $(find /etc/systemd /var/lib/systemd -name '*quorlx*')"
  [ -z "$(dpkg-statoverride --list /usr/games/quorlx || true)" ] || fail "$1: an override is left"
}
apt_get remove quorlx >/dev/null 2>&1 || fail "apt remove"
cmp -s "$file" "$dir/good.mrk" || fail "removing the package changed the players' file"
apt_get purge quorlx >/dev/null 2>&1 || fail "apt purge"
expect_purged "purged"

echo "- the upgrade from 1.3"
# --- The upgrade from 1.3, whose folder a member of games could write in.
echo "building the package of version 1.3"
git -C "$root" cat-file -e "$old_commit^{commit}" 2>/dev/null || fail "this clone lacks the commit of version 1.3"
mkdir "$dir/old"
git -C "$root" archive "$old_commit" | tar -x -C "$dir/old"
build_package "$dir/old"
old_deb=("$dir"/old/quorlx_1.3_"$arch".deb)
mkdir /var/games                             # in this namespace's /var only
apt_get install "${old_deb[0]}" >"$dir/apt.log" 2>&1 || { cat "$dir/apt.log"; fail "apt install of 1.3"; }
[ "$(stat -c '%a %G' /usr/games/quorlx)" = "2755 games" ] || fail "1.3 did not install as 1.3 does"
old=/var/games/quorlx
{
  echo '[Beste]'
  for i in $(seq 10); do printf 'b%d=%03d Spieler %d\n' "$i" $(( 95 - 5 * i )) "$i"; done
  echo "User=$anna"
  printf '[%s]\nlaut=0\nhund=2\nviel=1\nohne=1\nschnell=2\n' "$anna"
  printf '[%s]\nlaut=1\nhund=1\n' "$bert"
  printf '[Jürgen]\nschnell=1\n'
} >"$old/QuorlX.mrk"
cp "$old/QuorlX.mrk" "$dir/old.mrk"
carla="qxcarla$$"
useradd -m -d "$dir/home-$carla" -G games -s /bin/sh "$carla" >/dev/null 2>&1 || skip "useradd refused to create $carla"
users+=("$carla")
printf 'root only\n' >"$dir/decoy"
chmod 0600 "$dir/decoy"
decoy_before="$(stat -c '%a %U %G %s %Y' "$dir/decoy")"
runuser -u "$carla" -- ln "$old/QuorlX.mrk" "$old/second-name" || fail "$carla could not make a second name"
runuser -u "$carla" -- ln -s "$dir/decoy" "$old/QuorlX.mrk.copy" || fail "$carla could not plant a link"
runuser -u "$carla" -- ln -s "$dir/decoy" "$old/QuorlX.mrk.new"
apt_get install "$deb" >"$dir/apt.log" 2>&1 || { cat "$dir/apt.log"; fail "apt upgrade from 1.3"; }
[ "$(dpkg-query -W -f='${Status} ${Version}' quorlx)" = "install ok installed 1.4" ] ||
  fail "the upgrade left $(dpkg-query -W -f='${Status} ${Version}' quorlx)"
[ "$(stat -c '%a %U %G' /usr/games/quorlx)" = "755 root root" ] ||
  fail "after the upgrade the program is $(stat -c '%a %U %G' /usr/games/quorlx)"
[ -z "$(dpkg-statoverride --list /usr/games/quorlx || true)" ] || fail "the set-id override of 1.3 is left"
[ "$(stat -c '%a %U %G %s %Y' "$dir/decoy")" = "$decoy_before" ] && [ "$(cat "$dir/decoy")" = "root only" ] ||
  fail "the planted links changed their target: $(stat -c '%a %U %G %s' "$dir/decoy"), $(cat "$dir/decoy")"
[ ! -e "$old" ] || fail "the old folder is left: $(ls -A "$old")"
expect_installed "upgraded"
cmp -s "$file" "$dir/old.mrk" || fail "the upgrade did not carry the list and every section: $(cat "$file")"
start_service
ask "$anna" read | grep -q "^b10=045 Spieler 10$" || fail "the keeper does not serve the carried list"
stop_service
apt_get install --reinstall "$deb" >"$dir/apt.log" 2>&1 || { cat "$dir/apt.log"; fail "apt reinstall"; }
cmp -s "$file" "$dir/old.mrk" || fail "a reinstall changed the file"
expect_installed "reinstalled"
apt_get purge quorlx >/dev/null 2>&1 || fail "apt purge"
expect_purged "purged after the upgrade"
# The old file itself a link a member planted: nothing is carried through it.
apt_get install "${old_deb[0]}" >"$dir/apt.log" 2>&1 || { cat "$dir/apt.log"; fail "apt install of 1.3"; }
runuser -u "$carla" -- sh -c "rm -f '$old/QuorlX.mrk' && ln -s '$dir/decoy' '$old/QuorlX.mrk'" ||
  fail "$carla could not put a link in the file's place"
apt_get install "$deb" >"$dir/apt.log" 2>&1 || { cat "$dir/apt.log"; fail "apt upgrade from 1.3 with a planted link"; }
[ ! -s "$file" ] || fail "the upgrade carried what a planted link points to: $(cat "$file")"
[ "$(stat -c '%a %U %G %s %Y' "$dir/decoy")" = "$decoy_before" ] || fail "the planted link changed its target"
[ ! -e "$old" ] || fail "the old folder is left: $(ls -A "$old")"
expect_installed "upgraded past a planted link"
apt_get purge quorlx >/dev/null 2>&1 || fail "apt purge"
expect_purged "purged after the second upgrade"
# An old file too large to be carried over is kept aside, and said.
apt_get install "${old_deb[0]}" >"$dir/apt.log" 2>&1 || { cat "$dir/apt.log"; fail "apt install of 1.3"; }
{ echo '[Beste]'; head -c 1100000 /dev/zero | tr '\0' '\n'; } >"$old/QuorlX.mrk"
cp "$old/QuorlX.mrk" "$dir/large.mrk"
apt_get install "$deb" >"$dir/apt.log" 2>&1 || { cat "$dir/apt.log"; fail "apt upgrade from 1.3 with a large file"; }
cmp -s "$folder/QuorlX.mrk.1.3" "$dir/large.mrk" || fail "the large old file was not kept as QuorlX.mrk.1.3"
[ "$(stat -c '%a %U' "$folder/QuorlX.mrk.1.3")" = "600 quorlx" ] || fail "QuorlX.mrk.1.3 is $(stat -c '%a %U' "$folder/QuorlX.mrk.1.3")"
grep -q "kept as $folder/QuorlX.mrk.1.3" "$dir/apt.log" || fail "the upgrade did not say where the large file went"
[ ! -s "$file" ] || fail "the large file was carried over"
[ ! -e "$old" ] || fail "the old folder is left"
apt_get purge quorlx >/dev/null 2>&1 || fail "apt purge"
expect_purged "purged after the upgrade with a large file"
source "$here/in_systemd.sh"
echo "the start through the keeper: $start_ms ms"
echo "PASS"
