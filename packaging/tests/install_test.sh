#!/usr/bin/env bash
# The package installed the way a user installs it: a clean Debian 12 root (debootstrap's minimal
# variant), `apt-get install ./depositor-check_*.deb` from Debian's mirror, the programs started
# there, then `apt-get remove` and a look for any file of ours that stayed.
# usage: install_test.sh <depositor-check_*.deb> [<download cache folder>]
# Needs root (debootstrap, chroot, mounts) and the network to Debian's mirror (DEBIAN_MIRROR).
set -euo pipefail

caption='رقم کنترلي شناسه واريز کننده'
mirror=${DEBIAN_MIRROR:-http://deb.debian.org/debian}
suite=bookworm
here=$(cd "$(dirname "$0")" && pwd)

fail() {
    echo "FAIL: $*" >&2
    exit 1
}

step() {
    printf '%4d s  %s\n' $((SECONDS - start)) "$*"
}

if [ "${1:-}" != --inside ]; then
    [ $# -ge 1 ] && [ -f "$1" ] || fail "usage: $0 <depositor-check_*.deb> [<download cache folder>]"
    if [ "$(id -u)" != 0 ]; then
        exec sudo "$0" "$@"
    fi
    deb=$(realpath "$1")
    cache=${2:-}
    if [ -n "$cache" ]; then
        mkdir -p "$cache/debootstrap" "$cache/apt"
        cache=$(realpath "$cache")
    fi
    work=$(mktemp -d "${TMPDIR:-/var/tmp}/depositor-check-install.XXXXXX")
    # The root's mounts live in a mount namespace of their own and end with it, so removing the
    # root afterwards, outside it, never reaches the host's /dev or /proc.
    trap 'rm -rf --one-file-system "$work"' EXIT
    status=0
    unshare --mount --propagation private "$0" --inside "$deb" "$work" "$cache" || status=$?
    exit $status
fi

deb=$2
work=$3
cache=$4
root=$work/root
start=$SECONDS
version=$(dpkg-deb --field "$deb" Version)
echo "install test of $(basename "$deb") in a clean Debian $suite root"

cache_args=()
[ -z "$cache" ] || cache_args=(--cache-dir="$cache/debootstrap")
timeout 900 debootstrap --variant=minbase "${cache_args[@]}" "$suite" "$root" "$mirror" \
    >"$work/debootstrap.log" 2>&1 || fail "debootstrap: $(tail -n 20 "$work/debootstrap.log")"
step "debootstrap --variant=minbase $suite: $(chroot "$root" dpkg-query -W | wc -l) packages"

mount -t proc proc "$root/proc"
mount --rbind /dev "$root/dev"
[ -z "$cache" ] || mount --bind "$cache/apt" "$root/var/cache/apt/archives"
# As in a container: packages start no service.
printf '#!/bin/sh\nexit 101\n' >"$root/usr/sbin/policy-rc.d"
chmod +x "$root/usr/sbin/policy-rc.d"
cp "$deb" "$root/tmp/"
cp "$here/package_test.sh" "$root/tmp/"

in_root() {
    chroot "$root" env -i PATH=/usr/local/bin:/usr/bin:/bin:/usr/sbin:/sbin HOME=/root \
        LANG=C.UTF-8 DEBIAN_FRONTEND=noninteractive "$@"
}
# Without a network of its own, for the programs: an X server here cannot take a display number
# that one outside already has.
in_root_offline() {
    unshare --net chroot "$root" env -i PATH=/usr/bin:/bin HOME=/root LANG=C.UTF-8 "$@"
}

in_root apt-get update -q >"$work/update.log" 2>&1 || fail "apt-get update: $(cat "$work/update.log")"
in_root apt-get install -y -q "./tmp/$(basename "$deb")" >"$work/install.log" 2>&1 ||
    fail "apt-get install ./$(basename "$deb"): $(tail -n 30 "$work/install.log")"
[ "$(in_root dpkg-query -W -f='${Status}' depositor-check)" = "install ok installed" ] ||
    fail "depositor-check is not installed after apt-get install"
pulled=$(grep -c '^Setting up ' "$work/install.log" || true)
step "apt-get install ./$(basename "$deb"): $pulled packages set up"
in_root dpkg-query -L depositor-check >"$work/files"

# Every library of both programs was pulled in by the package's dependencies alone.
for program in depositor-check depositor-check-cli; do
    missing=$(in_root ldd "/usr/bin/$program" | grep 'not found' || true)
    [ -z "$missing" ] || fail "$program lacks libraries: $missing"
done
answer=$(in_root_offline depositor-check --version) || fail "depositor-check --version failed"
[ "$answer" = "depositor-check $version" ] || fail "depositor-check --version says '$answer'"
answer=$(in_root_offline depositor-check-cli 12345 1 58 | tr '\n' ' ') || fail "depositor-check-cli failed"
[ "$answer" = "01 08 00 " ] || fail "depositor-check-cli 12345 1 58 printed '$answer'"
answer=$(printf '12345\n' | in_root_offline depositor-check-cli) || fail "depositor-check-cli on stdin failed"
[ "$answer" = $'12345\t01' ] || fail "depositor-check-cli read 12345 and printed '$answer'"
step "depositor-check-cli answers; --version: $version"

# The display and the tools that drive it come after the package's own install, so they cannot
# have supplied what its dependencies lack.
in_root apt-get install -y -q --no-install-recommends xvfb xauth x11-utils xdotool wmctrl openbox \
    >"$work/tools.log" 2>&1 || fail "installing Xvfb and the tools: $(tail -n 30 "$work/tools.log")"
step "Xvfb, openbox, xdotool, wmctrl installed"
in_root_offline timeout -k 5 90 xvfb-run -a -s "-screen 0 1024x768x24" \
    /tmp/package_test.sh --display /usr/bin/depositor-check /tmp/program.log ||
    fail "the installed program did not start and close: $(cat "$root/tmp/program.log" 2>/dev/null)"
step "the program's window '$caption' came up under Xvfb and closed with exit code 0"

in_root apt-get remove -y -q depositor-check >"$work/remove.log" 2>&1 ||
    fail "apt-get remove: $(cat "$work/remove.log")"
state=$(in_root dpkg-query -W -f='${Status}' depositor-check 2>/dev/null || true)
[ -z "$state" ] || [[ "$state" == *not-installed ]] ||
    fail "depositor-check is '$state' after apt-get remove"
# What stays of the package's list: only folders that another package owns or that hold files
# that are not ours (the icon theme's cache, say).
left=()
while read -r path; do
    [ "$path" != /. ] || continue
    if [ -d "$root$path" ] && [ ! -L "$root$path" ]; then
        in_root dpkg-query -S "$path" >/dev/null 2>&1 && continue
        [ -n "$(ls -A "$root$path")" ] && continue
        left+=("$path/")
    elif [ -e "$root$path" ] || [ -L "$root$path" ]; then
        left+=("$path")
    fi
done <"$work/files"
[ ${#left[@]} = 0 ] || fail "apt-get remove left: ${left[*]}"
step "apt-get remove: none of its $(wc -l <"$work/files") paths left"
echo "install test passed in $((SECONDS - start)) s"
