#!/usr/bin/env bash
# For maintainers: does `make test` pass on a machine that has nothing but a
# minimal Debian 12 with git and make? Makes such a root with debootstrap,
# clones this repository's HEAD into it and runs `make test` there as root,
# with no display, as CI does. Needs root and Debian's debootstrap; about an
# hour on a machine near a Debian mirror: 16 to 17 minutes of debootstrap and
# apt installing what `make test` needs, then the tests. With --again, the root
# an earlier run left is used as it is, HEAD checked out afresh in it: quicker
# for chasing a failure, but no longer pristine.
# Usage: scripts/check-pristine.sh [--again] [ROOT_DIR]   (default /var/tmp/estrazia-pristine)
set -euo pipefail
cd "$(dirname "$0")/.."
repo=$PWD
again=false
if [ "${1:-}" = --again ]; then again=true; shift; fi
root=${1:-/var/tmp/estrazia-pristine}
suite=bookworm

[ "$(id -u)" -eq 0 ] || { echo "check-pristine.sh must run as root (debootstrap, chroot)" >&2; exit 1; }
command -v debootstrap >/dev/null || { apt-get update -qq; apt-get install -y -qq debootstrap >/dev/null; }

# The same Debian archive this machine installs from.
sources=$(cat /etc/apt/sources.list.d/*.sources /etc/apt/sources.list 2>/dev/null || true)
mirror=$(sed -nE 's/^URIs: *([^ ]+\/debian)\/?$/\1/p; s/^deb +(\[[^]]*\] +)?([^ ]+\/debian)\/? .*/\2/p' <<<"$sources" | head -n 1)
[ -n "$mirror" ] || { echo "no Debian archive found in this machine's apt sources" >&2; exit 1; }

mounted=()
unmount_all() {
    for ((i = ${#mounted[@]} - 1; i >= 0; i--)); do umount -l "${mounted[i]}" 2>/dev/null || true; done
}
trap unmount_all EXIT
bind() { mkdir -p "$root$1"; mount --bind "$1" "$root$1"; mounted+=("$root$1"); }

if $again; then
    [ -d "$root/root/estrazia/.git" ] || { echo "check-pristine.sh --again: no earlier root at $root" >&2; exit 1; }
    umount -lR "$root"/{proc,sys,dev} "$root" 2>/dev/null || true
fi
started=$SECONDS
if ! $again; then
    if [ -d "$root" ]; then umount -lR "$root"/{proc,sys,dev} "$root" 2>/dev/null || true; rm -rf "$root"; fi
    echo "== debootstrap --variant=minbase $suite into $root"
    debootstrap --variant=minbase "$suite" "$root" "$mirror" >"$root.debootstrap.log" 2>&1 \
        || { tail -n 20 "$root.debootstrap.log"; exit 1; }
    # The machine's own apt sources and name resolution; no services start in a chroot.
    cp /etc/resolv.conf "$root/etc/resolv.conf"
    [ -f /etc/apt/sources.list.d/debian.sources ] && cp /etc/apt/sources.list.d/debian.sources "$root/etc/apt/sources.list.d/"
    printf '#!/bin/sh\nexit 101\n' >"$root/usr/sbin/policy-rc.d"; chmod +x "$root/usr/sbin/policy-rc.d"
fi

# The root a mount point of its own, as on any machine: a private mount
# namespace (unshare --mount, as the screen reader checks use) needs one.
mount --bind "$root" "$root"; mounted+=("$root")
mount -t proc proc "$root/proc"; mounted+=("$root/proc")
bind /sys
bind /dev
bind /dev/pts
mount -t tmpfs tmpfs "$root/dev/shm"; mounted+=("$root/dev/shm")

if $again; then
    echo "== HEAD checked out afresh in the earlier root"
    git -C "$root/root/estrazia" fetch -q "$repo" HEAD
    git -C "$root/root/estrazia" checkout -q --detach FETCH_HEAD
    git -C "$root/root/estrazia" clean -qdffx
else
    echo "== git and make only"
    chroot "$root" /usr/bin/env -i PATH=/usr/sbin:/usr/bin:/sbin:/bin HOME=/root DEBIAN_FRONTEND=noninteractive \
        bash -c 'apt-get update -qq && apt-get install -y -qq --no-install-recommends git make ca-certificates >/dev/null'
    git clone -q --no-local "$repo" "$root/root/estrazia"
fi

# Where this machine's network inspects TLS it trusts an authority of its own:
# the root trusts it too, so that npm reaches its registry as it does here.
if compgen -G '/usr/local/share/ca-certificates/*.crt' >/dev/null; then
    cp /usr/local/share/ca-certificates/*.crt "$root/usr/local/share/ca-certificates/"
    chroot "$root" update-ca-certificates >/dev/null 2>&1
fi
extra_ca=()
[ -n "${NODE_EXTRA_CA_CERTS:-}" ] && extra_ca=(NODE_EXTRA_CA_CERTS=/etc/ssl/certs/ca-certificates.crt)

echo "== make test in the pristine root (CI=true, no display)"
status=0
chroot "$root" /usr/bin/env -i PATH=/usr/sbin:/usr/bin:/sbin:/bin HOME=/root CI=true LANG=C.UTF-8 "${extra_ca[@]}" \
    bash -c 'cd /root/estrazia && make test' || status=$?
echo "== make test in the pristine root ended with status $status after $((SECONDS - started)) s"
exit "$status"
