# Sourced by scripts that run as root in a mount namespace of their own
# (unshare --mount --propagation private): gives that namespace a /var of
# the machine's own folders, bound into a tmpfs, without /var/games, as a
# fresh Debian 12 has none. What is written into the machine's folders
# (the package database, /var/lib) reaches the machine; a /var/games made
# afterwards shows nowhere else.
#   private_var
private_var() {
  local machine_var=/mnt e n
  # The machine's /var stays reachable under /mnt, in this namespace only.
  mount --rbind /var "$machine_var"
  mount -t tmpfs -o mode=0755 quorlx-private-var /var
  for e in "$machine_var"/* "$machine_var"/.[!.]*; do
    [ -e "$e" ] || [ -L "$e" ] || continue
    n="$(basename "$e")"
    [ "$n" != games ] || continue
    if [ -L "$e" ]; then cp -P "$e" "/var/$n"
    elif [ -d "$e" ]; then mkdir "/var/$n"; chmod --reference="$e" "/var/$n"; mount --rbind "$e" "/var/$n"
    else : >"/var/$n"; mount --bind "$e" "/var/$n"; fi
  done
  [ ! -e /var/games ]
}
