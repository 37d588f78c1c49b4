#!/usr/bin/env bash
# Tries the README's two commands as a new user would, on a fresh minimal Debian 12:
# makes a minbase root with debootstrap from the archive that this machine's apt
# sources name, copies the checkout (the files a clone holds, with any local
# changes) and ../shared into it, and inside it runs ./test.sh, which must pass,
# then ./run.sh, which must start the program (scripts/check-run.sh). While the
# first apt-get runs, another program holds apt's locks for a while, as a fresh
# desktop's automatic updates do: ./test.sh must wait for them, and say so.
# The mounts and the root are removed however it ends. Needs root.
#
# With --package FILE.deb it checks the Debian package instead, in a fresh root
# that has no build package: scripts/check-installed-package.sh installs it with
# apt-get, starts it, removes it and looks for leftovers.
set -euo pipefail
top=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
package=
case "$#:${1-}" in
  0:) ;;
  2:--package) package=$(readlink -f "$2") ;;
  *) echo "usage: $0 [--package FILE.deb]" >&2; exit 2 ;;
esac
if [ -n "$package" ] && [ ! -f "$package" ]; then
  echo "fresh-debian: $2 is not a file" >&2
  exit 2
fi
cd "$top"

if [ "$(id -u)" -ne 0 ]; then
  echo "fresh-debian: debootstrap, chroot and mount need root; run it with sudo." >&2
  exit 1
fi
scripts/ensure-packages.sh fresh

# The archive of this machine's own sources, as apt reads them (one-line and deb822
# formats alike).
archive_of() {
  apt-cache policy | awk -v suite="$1/main" '$3 == suite { print $2; exit }'
}
mirror=$(archive_of bookworm)
security=$(archive_of bookworm-security)
if [ -z "$mirror" ] || [ -z "$security" ]; then
  apt-get update >/dev/null  # apt knows its sources' archives once it has read them
  mirror=$(archive_of bookworm)
  security=$(archive_of bookworm-security)
fi
if [ -z "$mirror" ] || [ -z "$security" ]; then
  echo "fresh-debian: this machine's apt sources name no bookworm and bookworm-security archive." >&2
  exit 1
fi

# Inside the build folder, which a clone already needs to be able to run programs
# from (a /tmp may be mounted noexec).
mkdir -p build
work=$(mktemp -d "$top/build/fresh-debian.XXXXXX")
root="$work/root"

# Every mount below the root, deepest first, as /proc/self/mountinfo writes them
# (a blank as \040, a backslash as \134).
mounts_below_root() {
  local escaped=${root//\\/\\134}
  escaped=${escaped// /\\040}
  awk -v root="$escaped" '$5 == root || index($5, root "/") == 1 { print $5 }' \
    /proc/self/mountinfo | sort -r
}
# Every process that runs inside the root (a test, the program, a lock holder).
processes_in_root() {
  local link
  for link in /proc/[0-9]*/root; do
    if [ "$(readlink "$link" 2>/dev/null)" = "$root" ]; then
      link=${link#/proc/}
      echo "${link%/root}"
    fi
  done
}
clean_up() {
  local status=$? point pids job
  for job in $(jobs -p); do kill -- "-$job" 2>/dev/null || true; done
  pids=$(processes_in_root)
  if [ -n "$pids" ]; then
    kill $pids 2>/dev/null || true
    sleep 1
    pids=$(processes_in_root)
    [ -z "$pids" ] || kill -KILL $pids 2>/dev/null || true
  fi
  for point in $(mounts_below_root); do
    point=$(printf '%b' "$point")
    umount "$point" 2>/dev/null || umount --lazy "$point" || true
  done
  if [ -n "$(mounts_below_root)" ]; then
    echo "fresh-debian: could not unmount everything below $root; left it in place." >&2
  else
    # Never into another file system, whatever happened to the mounts.
    rm -rf --one-file-system "$work"
  fi
  exit "$status"
}
trap clean_up EXIT
trap 'exit 130' INT TERM
# Each job in a process group of its own, so that the clean-up ends it whole
# (debootstrap's downloads too).
set -m

# Runs a command in the background and waits for it: bash runs a trap only once a
# command in the foreground has ended, so an INT or TERM now ends the run at once.
waiting() {
  "$@" &
  wait $!
}

echo "== fresh-debian: debootstrap --variant=minbase bookworm from $mirror"
waiting debootstrap --variant=minbase --keyring=/usr/share/keyrings/debian-archive-keyring.gpg \
  bookworm "$root" "$mirror" >"$work/debootstrap.log" 2>&1 || {
  tail -n 30 "$work/debootstrap.log" >&2
  exit 1
}
rm -f "$root/etc/apt/sources.list"
cat >"$root/etc/apt/sources.list.d/debian.sources" <<EOF
Types: deb
URIs: $mirror
Suites: bookworm bookworm-updates
Components: main
Signed-By: /usr/share/keyrings/debian-archive-keyring.gpg

Types: deb
URIs: $security
Suites: bookworm-security
Components: main
Signed-By: /usr/share/keyrings/debian-archive-keyring.gpg
EOF
cp -L /etc/resolv.conf "$root/etc/resolv.conf"

mkdir -p "$root/src/orvel"
if [ -n "$package" ]; then
  echo "== fresh-debian: copying $(basename "$package") and the script that checks it"
  # Under a name of our own: the command run inside the root never holds the
  # name it was given.
  cp "$package" "$root/src/package.deb"
  tar -cf - scripts/check-installed-package.sh tests/data/sessions/full_both.ORV |
    tar -xf - -C "$root/src/orvel"
else
  echo "== fresh-debian: copying the checkout and ../shared"
  git ls-files -z --cached --others --exclude-standard |
    while IFS= read -r -d '' file; do [ -e "$file" ] && printf '%s\0' "$file"; done |
    tar --null -T - -cf - | tar -xf - -C "$root/src/orvel"
  if [ -d ../shared ]; then cp -a ../shared "$root/src/shared"; fi
fi

mount -t proc proc "$root/proc"
mount --rbind /dev "$root/dev"
mount --make-rslave "$root/dev"
mount -t sysfs sysfs "$root/sys"

# A fresh machine's root, as a login, su or sudo makes it: user and group root, with
# root's supplementary group; an environment with nothing of this machine's but a
# proxy, if it has one.
inside() {
  local keep=() name
  for name in http_proxy https_proxy no_proxy HTTP_PROXY HTTPS_PROXY NO_PROXY; do
    if [ -n "${!name:-}" ]; then keep+=("$name=${!name}"); fi
  done
  chroot --userspec=0:0 --groups=0 "$root" /usr/bin/env -i HOME=/root TERM=dumb \
    PATH=/usr/local/sbin:/usr/local/bin:/usr/sbin:/usr/bin:/sbin:/bin "${keep[@]}" \
    /bin/bash -c "cd /src/orvel && $1"
}

if [ -n "$package" ]; then
  echo "== fresh-debian: install, start and removal of $(basename "$package")"
  waiting inside "scripts/check-installed-package.sh /src/package.deb \
    tests/data/sessions/full_both.ORV"
  echo "== fresh-debian: the package installs, starts and goes on a fresh Debian 12"
  exit 0
fi

# apt's locks, held as another apt holds them (perl, which every Debian has, takes
# the same fcntl locks as apt): the package lists' for 15 seconds, dpkg's for 45.
cat >"$root/tmp/hold-apt-locks.pl" <<'EOF'
use strict;
use Fcntl qw(:DEFAULT :seek);
my ($seconds, @files) = @ARGV;
my @held;
for my $file (@files) {
    open(my $handle, '>>', $file) or die "$file: $!\n";
    my $lock = pack('s s x4 q q i x4', F_WRLCK, SEEK_SET, 0, 0, 0);  # struct flock
    fcntl($handle, F_SETLK, $lock) or die "$file: $!\n";
    push @held, $handle;
}
print STDERR "held\n";
sleep $seconds;
EOF
inside "perl /tmp/hold-apt-locks.pl 15 /var/lib/apt/lists/lock" 2>"$work/lists-lock" &
inside "perl /tmp/hold-apt-locks.pl 45 /var/lib/dpkg/lock-frontend /var/lib/dpkg/lock" \
  2>"$work/dpkg-lock" &
for ((tenths = 0; tenths < 100; ++tenths)); do
  [ -s "$work/lists-lock" ] && [ -s "$work/dpkg-lock" ] && break
  sleep 0.1
done
if ! grep -q held "$work/lists-lock" || ! grep -q held "$work/dpkg-lock"; then
  cat "$work/lists-lock" "$work/dpkg-lock" >&2
  echo "fresh-debian: could not take apt's locks in the fresh root" >&2
  exit 1
fi

echo "== fresh-debian: ./test.sh (apt's locks held for the first 15 and 45 seconds)"
tests_inside() { inside ./test.sh 2>&1 | tee "$work/test.log"; }
waiting tests_inside
wait  # for the lock holders
for said in "Another program is using apt; waiting for it to finish" "Waiting for cache lock"; do
  grep -q "$said" "$work/test.log" || {
    echo "fresh-debian: ./test.sh did not wait for apt's locks, saying \"$said\"" >&2
    exit 1
  }
done

echo "== fresh-debian: ./run.sh"
waiting inside scripts/check-run.sh
echo "== fresh-debian: both README commands work on a fresh Debian 12"
