#!/usr/bin/env bash
# The Debian package, built from this tree, installed with apt and played by
# two users of the machine created for the test:
# - the package passes lintian, desktop-file-validate and appstreamcli;
# - it sets up /usr/games/quorlx root:games 2755 and /var/games/quorlx
#   root:games 0775;
# - each user starts the installed game in a real window, changes an option
#   and plays one game with one point; the second player's entry lands
#   below the first one's, each keeps their own options, and the file stays
#   0664, group games, and readable as INI text;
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
[ "$(stat -c '%a %U %G' /var/games/quorlx)" = "775 root games" ] ||
  fail "the folder is $(stat -c '%a %U %G' /var/games/quorlx)"
file=/var/games/quorlx/QuorlX.mrk

anna="qxanna$$" bert="qxbert$$"
for u in "$anna" "$bert"; do
  useradd -m -d "$dir/home-$u" -s /bin/sh "$u" >/dev/null 2>&1 || skip "useradd refused to create $u"
  users+=("$u")
done

start_x "$dir/x" -ac
as() {  # as USER COMMAND...: runs a command as that user on the test's display
  local u="$1"; shift
  runuser -u "$u" -- env -i PATH=/usr/bin:/bin:/usr/games DISPLAY="$DISPLAY" HOME="$dir/home-$u" \
    SDL_AUDIODRIVER=dummy "$@"
}
click() { xdotool mousemove --sync $(( x + $1 )) $(( y + $2 )); xdotool click 1; }
screen() { python3 "$here/screen.py" "$x" "$y" "$@"; }
# The centres of the four fields, as the watcher sees them.
field_x=(125 245 125 245) field_y=(144 144 264 264)

# Opens the options, flips the switch at window point X Y, confirms.
option() { click 358 36; sleep 0.8; click "$1" "$2"; sleep 0.3; click 250 329; }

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
launch as "$anna" /usr/games/quorlx
option 190 111                               # sound off
wait_for 10 grep -q '^laut=0$' "$file" || fail "the options of $anna were not saved"
play_one_point Anna
wait_for 10 grep -q '^b1=001 Anna$' "$file" || fail "the entry of $anna was not saved: $(cat "$file")"
close_window "$id" "$pid"

launch as "$bert" /usr/games/quorlx
option 190 283                               # numbers on the fields
wait_for 10 grep -q '^ohne=1$' "$file" || fail "the options of $bert were not saved"
play_one_point Bert
wait_for 10 grep -q '^b2=001 Bert$' "$file" || fail "the entry of $bert was not saved: $(cat "$file")"
close_window "$id" "$pid"

section() { awk -v s="[$1]" '$0 == s {on = 1; next} /^\[/ {on = 0} on' "$file"; }
grep -q '^b1=001 Anna$' "$file" || fail "the first player's entry is lost: $(cat "$file")"
[ "$(section Beste | grep '^User=')" = "User=$anna" ] || fail "rank 1 is not held by $anna"
[ "$(section "$anna" | grep -E '^(laut|ohne)=' | tr '\n' ' ')" = "laut=0 ohne=0 " ] ||
  fail "options of $anna: $(section "$anna")"
[ "$(section "$bert" | grep -E '^(laut|ohne)=' | tr '\n' ' ')" = "laut=1 ohne=1 " ] ||
  fail "options of $bert: $(section "$bert")"
[ "$(stat -c '%a %G' "$file")" = "664 games" ] || fail "the file is $(stat -c '%a %G' "$file")"
bad="$(grep -vE '^\[[^]]+\]$|^[^=[]+=.*$' "$file" || true)"
[ -z "$bad" ] || fail "lines that are not INI text: $bad"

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
