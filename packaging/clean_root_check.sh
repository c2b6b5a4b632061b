#!/usr/bin/env bash
# The package as a user meets it: a clean Debian 12 root (debootstrap,
# minbase), `apt-get install ./quotio_….deb` inside it (without the
# recommended packages, so the declared dependencies must suffice), then quotio's batch
# mode run there as root and as an ordinary user, whose settings must land in
# ~/.config/quotio/ because /usr/bin is not theirs to write.
#   clean_root_check.sh PACKAGE.deb [CACHE_DIR]
# Needs root (chroot, mounts) and a Debian mirror (DEBIAN_MIRROR, by default
# deb.debian.org). The bare root is kept in CACHE_DIR for the next run.
set -euo pipefail
deb=$(readlink -f "$1")
cache=${2:-$(dirname "$deb")/clean-root-cache}
mirror=${DEBIAN_MIRROR:-http://deb.debian.org/debian}
[[ $(id -u) -eq 0 ]] || { echo "clean_root_check.sh must run as root"; exit 1; }
command -v debootstrap >/dev/null || { echo "debootstrap is not installed (scripts/install-deps.sh)"; exit 1; }

if [[ ! -f $cache/base.tar ]]; then
  echo "== debootstrap bookworm (minbase) from $mirror"
  mkdir -p "$cache"
  rm -rf "$cache/base"
  debootstrap --variant=minbase bookworm "$cache/base" "$mirror" >"$cache/debootstrap.log" 2>&1 ||
    { tail -30 "$cache/debootstrap.log"; exit 1; }
  tar -C "$cache/base" -cf "$cache/base.tar" .
  rm -rf "$cache/base"
fi

root=$(mktemp -d)
cleanup() {
  umount "$root/proc" 2>/dev/null || true
  umount "$root/dev" 2>/dev/null || true
  rm -rf "$root"
}
trap cleanup EXIT
tar -C "$root" -xf "$cache/base.tar"
mount -t proc proc "$root/proc"
mount --bind /dev "$root/dev"
cp /etc/resolv.conf "$root/etc/resolv.conf"
cp "$deb" "$root/tmp/quotio.deb"
in_root() { chroot "$root" /usr/bin/env -i PATH=/usr/sbin:/usr/bin:/sbin:/bin LANG=C.UTF-8 "$@"; }

echo "== apt-get install ./quotio.deb"
in_root apt-get update -q >/dev/null
# Depends alone must be enough: recommended packages are left out.
in_root env DEBIAN_FRONTEND=noninteractive apt-get install -y -q --no-install-recommends /tmp/quotio.deb >"$root/tmp/apt.log" 2>&1 ||
  { tail -30 "$root/tmp/apt.log"; exit 1; }
grep -c '^Setting up ' "$root/tmp/apt.log" | xargs echo "packages set up:"
in_root dpkg -L quotio | grep -E 'bin/|\.html|\.desktop|\.svg'

expected=$(printf '# check\r\n1/2+1/3 = 5/6\r\n2^-2 = 1/4\r\n')
# Runs quotio's batch as the given user (0 or 65534) with its own home.
run_batch() {
  local user=$1 home=/tmp/home-$1
  mkdir -p "$root$home/run"
  chmod 700 "$root$home/run"
  chown -R "$user:$user" "$root$home"
  printf '# check\r\n1/2+1/3\r\n2^-2\r\n' >"$root$home/in.txt"
  chroot --userspec="$user:$user" "$root" /usr/bin/env -i PATH=/usr/bin:/bin HOME="$home" \
    XDG_RUNTIME_DIR="$home/run" QT_QPA_PLATFORM=offscreen \
    quotio "$home/in.txt" "$home/out.txt" >"$root$home/quotio.log" 2>&1 &
  local pid=$! i
  for ((i = 0; i < 300; i++)); do
    [[ -f $root$home/out.txt && $(cat "$root$home/out.txt") == "$expected" ]] && break
    kill -0 "$pid" 2>/dev/null || break
    sleep 0.1
  done
  sleep 1
  kill "$pid" 2>/dev/null || true
  wait "$pid" 2>/dev/null || true
  if [[ $(cat "$root$home/out.txt" 2>/dev/null) != "$expected" ]]; then
    echo "batch as user $user: unexpected output"; cat -A "$root$home/out.txt" 2>/dev/null; cat "$root$home/quotio.log"
    return 1
  fi
  echo "batch as user $user: ok"
}

echo "== quotio in batch mode"
run_batch 0
run_batch 65534
settings=$root/tmp/home-65534/.config/quotio/quotio.ini
[[ -f $settings ]] || { echo "no settings in the user's folder"; ls -la "$root/usr/bin" | grep quotio; exit 1; }
echo "user's settings: $(tr '\n' ' ' <"$settings")"
[[ ! -e $root/usr/bin/quotio.ini || $(stat -c %U "$root/usr/bin/quotio.ini") == root ]]
echo "ok: the package installs and runs in a clean Debian 12 root"
