# The package under a real systemd as PID 1: a minimal Debian 12 made by
# mmdebstrap from this machine's apt sources, booted by systemd-nspawn in
# a cgroup of the test's own, without a network. Sourced by
# test_package.sh with the packages $deb (this tree's) and $old_deb (1.3)
# built; its helpers (fail, wait_for) and $dir come from there.
# - installed, the socket unit listens on /run/quorlx.socket and systemd
#   starts the keeper for the first connection; two created players share
#   the list and keep their own options; the keeper's refusals are in the
#   journal, under its unit;
# - one player's attacks: a burst of 250 connections (the socket stays
#   listening and no unit fails), 300 connections held (the other player's
#   save lands near its time alone), a connection that asks nothing and
#   one that sends half a frame's length (ended within their deadlines),
#   3,000 requests too large to be one (no failed unit, the system is not
#   degraded, PID 1 grows by less than 2 MiB, the journal has a bounded
#   number of lines of hers);
# - a stopped socket leaves no socket file; started again, it serves;
# - remove keeps the file and leaves no socket, purge leaves nothing, and
#   an upgrade from 1.3 carries the old list into the keeper's file, which
#   systemd's keeper serves.

echo "- under systemd as PID 1"
command -v mmdebstrap >/dev/null && command -v systemd-nspawn >/dev/null ||
  skip "mmdebstrap or systemd-nspawn is missing (scripts/setup.sh --test installs them)"
machine="$dir/machine"
mkdir -m 0755 "$machine"
start=$SECONDS
# What the packages need, from the archive the machine's apt sources name.
needs="$(for d in "$deb" "${old_deb[0]}"; do dpkg-deb -f "$d" Depends; done |
  tr ',' '\n' | sed 's/(.*)//; s/|.*//; s/ //g' | sort -u | grep . | tr '\n' ',')"
mmdebstrap --quiet --variant=essential --mode=root \
  --include="systemd,systemd-sysv,dbus,python3-minimal,${needs%,}" \
  bookworm "$machine/root" >"$dir/mmdebstrap.log" 2>&1 ||
  { cat "$dir/mmdebstrap.log"; fail "mmdebstrap could not make a Debian 12 root"; }
echo "made the root in $(( SECONDS - start )) s"
mkdir -p "$machine/root/root/test"
cp "$deb" "$machine/root/root/test/quorlx.deb"
cp "${old_deb[0]}" "$machine/root/root/test/quorlx-1.3.deb"
cp "$here/ask_keeper.py" "$machine/root/usr/local/bin/ask_keeper.py"
chmod 0755 "$machine/root/usr/local/bin/ask_keeper.py"

# A cgroup of the test's own, in every hierarchy systemd uses; nspawn keeps
# it (--keep-unit) and makes the machine's beneath it.
cgroups=()
if [ -e /sys/fs/cgroup/cgroup.controllers ]; then
  cgroups=("/sys/fs/cgroup/quorlx-test.$$")
else
  for h in systemd unified; do
    [ -d "/sys/fs/cgroup/$h" ] && cgroups+=("/sys/fs/cgroup/$h/quorlx-test.$$")
  done
fi
for c in "${cgroups[@]}"; do mkdir "$c"; done
nspawn_pid=""
leader=""
stop_machine() {
  local i c
  if [ -n "$nspawn_pid" ]; then
    kill "$nspawn_pid" 2>/dev/null || true      # a clean power-off
    for i in $(seq 100); do kill -0 "$nspawn_pid" 2>/dev/null || break; sleep 0.2; done
    kill -9 "$nspawn_pid" 2>/dev/null || true
    wait "$nspawn_pid" 2>/dev/null || true
    nspawn_pid=""
  fi
  # A machine that did not power off goes with its PID 1.
  if [ -n "$leader" ] && kill -0 "$leader" 2>/dev/null; then
    kill -9 "$leader" 2>/dev/null || true
    for i in $(seq 50); do kill -0 "$leader" 2>/dev/null || break; sleep 0.1; done
  fi
  for c in "${cgroups[@]}"; do
    [ -d "$c" ] && find "$c" -depth -type d -exec rmdir {} + 2>/dev/null || true
  done
  rm -rf "$machine"
}
machine_cleanup=stop_machine
(
  for c in "${cgroups[@]}"; do echo "$BASHPID" >"$c/cgroup.procs"; done
  exec systemd-nspawn --quiet --directory="$machine/root" --boot --register=no --keep-unit \
    --private-network --console=passive
) >"$dir/machine.log" 2>&1 </dev/null &
nspawn_pid=$!
wait_for 30 sh -c "pgrep -P $nspawn_pid >/dev/null" || fail "the machine did not start: $(cat "$dir/machine.log")"
leader="$(pgrep -P "$nspawn_pid" | head -n1)"
inside() { nsenter --target "$leader" --all -- env -i PATH=/usr/sbin:/usr/bin:/sbin:/bin LANG=C.UTF-8 "$@"; }
booted() { inside systemctl is-system-running --wait >/dev/null 2>&1 || [ "$(inside systemctl is-system-running)" = degraded ]; }
wait_for 60 booted || fail "the machine did not boot: $(cat "$dir/machine.log")"
[ "$(inside systemctl is-system-running)" = running ] ||
  fail "the machine booted $(inside systemctl is-system-running): $(inside systemctl --failed --no-legend)"
echo "booted in $(( SECONDS - start )) s"

# --- Install.
inside dpkg -i /root/test/quorlx.deb >"$dir/inside.log" 2>&1 || { cat "$dir/inside.log"; fail "dpkg -i under systemd"; }
[ "$(inside systemctl is-active quorlx-keeper.socket)" = active ] || fail "the socket is not active after the install"
inside test -S /run/quorlx.socket || fail "no /run/quorlx.socket"
[ "$(inside systemctl is-active quorlx-keeper.service)" = inactive ] || fail "the keeper runs before any game"
for u in anna bert mallory; do inside useradd -m -s /bin/sh "$u" || fail "useradd $u"; done
player() { local u="$1"; shift; inside setpriv --reuid="$u" --regid="$u" --init-groups /usr/local/bin/ask_keeper.py /run/quorlx.socket "$@"; }
[ "$(player anna write anna laut 0)" = Y ] || fail "the options of anna were not saved under systemd"
[ "$(inside systemctl is-active quorlx-keeper.service)" = active ] || fail "systemd did not start the keeper"
[ "$(player anna write Beste b1 '001 Anna')" = Y ] || fail "the entry of anna was not saved"
[ "$(player bert write bert ohne 1)" = Y ] || fail "the options of bert were not saved"
[ "$(player bert write Beste b2 '001 Bert')" = Y ] || fail "the entry of bert was not saved"
shared="$(player anna read)"
grep -q '^b1=001 Anna$' <<<"$shared" && grep -q '^b2=001 Bert$' <<<"$shared" && grep -q '^laut=0$' <<<"$shared" ||
  fail "anna does not read the shared list and her options: $shared"
if grep -q '^ohne=' <<<"$shared"; then fail "anna reads the options of bert: $shared"; fi
[ "$(player bert write anna laut 1)" = N ] || fail "bert changed the section of anna"
wait_for 10 sh -c "nsenter --target $leader --all -- journalctl -u quorlx-keeper.service -o cat | grep -q 'quorlx keeper: uid [0-9]* (bert): a change outside'" ||
  fail "the journal has no line of the keeper about bert: $(inside journalctl -u quorlx-keeper.service -o cat | tail -5)"
[ "$(inside stat -c '%a %U' /var/lib/quorlx/QuorlX.mrk)" = "600 quorlx" ] || fail "the file is not the account's"
[ "$(inside stat -c '%a %U' /var/lib/quorlx/QuorlX.mrk.times)" = "600 quorlx" ] ||
  fail "the keeper keeps no times of the players' entries under its unit"

# --- One player's attacks.
rss() { inside awk '/^VmRSS:/ {print $2}' /proc/1/status; }
pid1_before="$(rss)"
player mallory burst 250
[ "$(inside systemctl is-active quorlx-keeper.socket)" = active ] || fail "250 connections stopped the socket"
inside test -S /run/quorlx.socket || fail "250 connections removed the socket"
alone="$(player bert timed bert laut 1 | cut -d' ' -f2)"
inside setpriv --reuid=mallory --regid=mallory --init-groups sh -c '/usr/local/bin/ask_keeper.py /run/quorlx.socket hold 300 /tmp/held & echo $! >/tmp/holder' 
wait_for 20 inside test -e /tmp/held || fail "the 300 connections were not made"
beside="$(player bert timed bert laut 0)"
[ "${beside%% *}" = Y ] || fail "with 300 connections of mallory held, the save of bert was refused: $beside"
awk -v b="${beside##* }" -v a="$alone" 'BEGIN { exit !(b <= a + 1000) }' || fail "the save of bert took ${beside##* } ms beside 300 held connections, $alone ms alone"
echo "a save under systemd: $alone ms alone, ${beside##* } ms beside 300 held connections"
inside sh -c 'kill "$(cat /tmp/holder)"'
idle="$(player mallory idle)"
half="$(player mallory half)"
awk -v i="$idle" -v h="$half" 'BEGIN { exit !(i >= 4 && i <= 8 && h >= 1.5 && h <= 5) }' ||
  fail "an idle connection ended after $idle s, half a frame after $half s"
player mallory bad 3000
[ -z "$(inside systemctl list-units --failed --no-legend --plain)" ] ||
  fail "failed units: $(inside systemctl list-units --failed --no-legend --plain)"
[ "$(inside systemctl is-system-running)" = running ] || fail "the system is $(inside systemctl is-system-running)"
pid1_after="$(rss)"
[ "$pid1_after" -le $(( pid1_before + 2048 )) ] || fail "PID 1 grew from $pid1_before to $pid1_after kB"
lines="$(inside journalctl -u quorlx-keeper.service -o cat | grep -c '(mallory)' || true)"
[ "$lines" -le 30 ] || fail "the keeper said $lines lines about mallory"
[ "$(player anna read | grep -c '^b[12]=001 ')" = 2 ] || fail "the list changed or cannot be read after the attacks"
echo "PID 1: $pid1_before kB before the attacks, $pid1_after kB after; $lines lines about the attacker"

# --- A stopped socket, started again.
inside systemctl stop quorlx-keeper.socket quorlx-keeper.service
if inside test -e /run/quorlx.socket; then fail "a stopped socket left /run/quorlx.socket"; fi
inside systemctl start quorlx-keeper.socket
[ "$(player anna read | grep -c '^b[12]=001 ')" = 2 ] || fail "the socket started again does not serve"

# --- Remove, purge, and the upgrade from 1.3.
inside cp -p /var/lib/quorlx/QuorlX.mrk /root/test/before-remove.mrk
inside dpkg -r quorlx >"$dir/inside.log" 2>&1 || { cat "$dir/inside.log"; fail "dpkg -r under systemd"; }
inside cmp -s /var/lib/quorlx/QuorlX.mrk /root/test/before-remove.mrk || fail "remove changed the file"
if inside test -e /run/quorlx.socket; then fail "remove left the socket"; fi
inside dpkg -P quorlx >"$dir/inside.log" 2>&1 || { cat "$dir/inside.log"; fail "dpkg -P under systemd"; }
if inside test -e /var/lib/quorlx; then fail "purge left /var/lib/quorlx"; fi
if inside getent passwd quorlx >/dev/null; then fail "purge left the account"; fi
[ -z "$(inside find /etc/systemd /var/lib/systemd -name '*quorlx*')" ] || fail "purge left units' links"
inside mkdir -p /var/games                   # as a machine of 1.3 had it
inside dpkg -i /root/test/quorlx-1.3.deb >"$dir/inside.log" 2>&1 || { cat "$dir/inside.log"; fail "dpkg -i of 1.3 under systemd"; }
inside sh -c 'printf "[Beste]\nb1=050 Alt\n[anna]\nlaut=0\n" >/var/games/quorlx/QuorlX.mrk'
inside dpkg -i /root/test/quorlx.deb >"$dir/inside.log" 2>&1 || { cat "$dir/inside.log"; fail "the upgrade from 1.3 under systemd"; }
[ "$(inside systemctl is-active quorlx-keeper.socket)" = active ] || fail "the socket is not active after the upgrade"
player anna read | grep -q '^b1=050 Alt$' || fail "the upgrade did not carry the list of 1.3: $(player anna read)"
if inside test -e /var/games/quorlx; then fail "the upgrade left /var/games/quorlx"; fi
[ -z "$(inside systemctl list-units --failed --no-legend --plain)" ] ||
  fail "failed units at the end: $(inside systemctl list-units --failed --no-legend --plain)"
stop_machine
machine_cleanup=""
echo "under systemd in $(( SECONDS - start )) s"
