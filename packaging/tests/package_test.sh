#!/usr/bin/env bash
# The Debian package as a user gets it: CPack builds it, lintian checks it, dpkg unpacks it into a
# scratch root, its files and metadata are checked there, and the unpacked program is started on a
# virtual display with a window manager and closed the way a user closes it.
# usage: package_test.sh <cpack> <build dir> <app id> <mainicon.png> <version> <hardened: 1|0>
set -euo pipefail

caption='رقم کنترلي شناسه واريز کننده'

fail() {
    echo "FAIL: $*" >&2
    exit 1
}

if [ "${1:-}" = --display ]; then
    # Inside xvfb-run: a window manager, the program, its window closed, its exit code.
    program=$2
    log=$3
    trap 'kill $(jobs -p) 2>/dev/null || true' EXIT
    # Closing goes through the window manager: wait until it has taken the screen.
    . "$(dirname "$0")/../../scripts/window-manager.sh"
    start_window_manager "$log.openbox" 30 || fail "the window manager did not start within 30 s"
    FORMS_SILENT=1 "$program" >"$log" 2>&1 &
    pid=$!
    ids=$(timeout 30 xdotool search --sync --onlyvisible --name "^"$'\xe2\x80\x8e\xe2\x81\xa8'"$caption" 2>/dev/null) ||
        fail "no window named '$caption' within 30 s: $(cat "$log")"
    id=${ids%%$'\n'*}
    echo "window $id: $(xdotool getwindowname "$id")"
    # _NET_CLOSE_WINDOW: the window manager asks the program to close, as its close button does.
    timeout 10 wmctrl -i -c "$id" || fail "wmctrl could not ask the window to close"
    for _ in $(seq 150); do
        kill -0 "$pid" 2>/dev/null || break
        sleep 0.1
    done
    if kill -0 "$pid" 2>/dev/null; then
        kill -9 "$pid"
        fail "the program still ran 15 s after its window was closed"
    fi
    status=0
    wait "$pid" || status=$?
    [ "$status" = 0 ] || fail "exit code $status after the window was closed: $(cat "$log")"
    echo "closed: exit code 0"
    exit 0
fi

cpack=$1
build=$2
id=$3
mainicon=$4
version=$5
hardened=$6
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

timeout -k 5 200 "$cpack" --config "$build/CPackConfig.cmake" -G DEB -B "$work/out" >"$work/cpack.log" 2>&1 ||
    fail "cpack: $(cat "$work/cpack.log")"
debs=("$work"/out/*.deb)
if [ ${#debs[@]} != 1 ] || [ ! -f "${debs[0]}" ]; then
    fail "expected one .deb, found: ${debs[*]}"
fi
deb=${debs[0]}
echo "package: $(basename "$deb")"
[ "$(basename "$deb")" = "depositor-check_${version}_amd64.deb" ] ||
    fail "the package file is $(basename "$deb"), not of version $version"

# Debian's policy checks: no error and no warning (informational tags are allowed).
timeout 120 lintian --fail-on error,warning "$deb" >"$work/lintian.log" 2>&1 ||
    fail "lintian: $(cat "$work/lintian.log")"
echo "lintian: no error, no warning"
# Built as Debian builds its own packages: none of lintian's hardening tags, informational ones too
# (a sanitizer or debug build is not hardened, and not shipped).
if [ "$hardened" = 1 ]; then
    timeout 120 lintian --display-info --tag-display-limit 0 "$deb" >"$work/lintian-info.log" 2>&1 || true
    if grep 'hardening-' "$work/lintian-info.log"; then
        fail "lintian's hardening tags above"
    fi
fi

# Control fields: the dependencies were computed from the binary, not written by hand.
field() { dpkg-deb --field "$deb" "$1"; }
[ "$(field Package)" = depositor-check ] || fail "Package is '$(field Package)'"
[ "$(field Version)" = "$version" ] || fail "Version is '$(field Version)', not $version"
[[ "$(field Maintainer)" == *@* ]] || fail "Maintainer is '$(field Maintainer)'"
[ -n "$(field Description)" ] || fail "no Description"
for lib in libc6 libstdc++6 libqt6widgets6 libqt6gui6; do
    [[ ", $(field Depends)," == *", $lib "* ]] || fail "Depends lacks $lib: $(field Depends)"
done
# Loaded at the first beep, not linked: named by hand.
[[ "$(field Recommends)" == *libcanberra0* ]] || fail "Recommends lacks libcanberra0: $(field Recommends)"

root=$work/root
dpkg -x "$deb" "$root"
for f in usr/bin/depositor-check \
    "usr/share/applications/$id.desktop" \
    "usr/share/metainfo/$id.metainfo.xml" \
    usr/share/icons/hicolor/scalable/apps/depositor-check.svg; do
    [ -f "$root/$f" ] || fail "the package has no /$f"
done
[ -x "$root/usr/bin/depositor-check" ] || fail "/usr/bin/depositor-check is not executable"
# PIE, stack protector, fortified calls, full RELRO with BIND_NOW. Two of hardening-check's
# lines cannot say yes here, so they are checked another way:
# - the CLI's calls need no checked variant (packaging/lintian-overrides says why): its sources
#   must have been compiled with _FORTIFY_SOURCE all the same;
# - Debian 12's C library start files carry no control-flow protection note, so no program linked
#   with them has one; our own objects must have it (-fcf-protection).
if [ "$hardened" = 1 ]; then
    # (ld marks a program only when every object linked in, the start files too, is marked.)
    cf=--nocfprotection
    if readelf -n "$(g++ -print-file-name=Scrt1.o)" | grep -q 'x86 feature: IBT, SHSTK'; then
        cf=
    fi
    hardening-check $cf "$root/usr/bin/depositor-check" >"$work/hardening.log" 2>&1 ||
        fail "hardening-check: $(cat "$work/hardening.log")"
    hardening-check $cf --nofortify "$root/usr/bin/depositor-check-cli" >"$work/hardening.log" 2>&1 ||
        fail "hardening-check: $(cat "$work/hardening.log")"
    grep -q '"command": ".*-D_FORTIFY_SOURCE=[23] .*/cli/main.cpp"' \
        "$build/compile_commands.json" || fail "the CLI's sources are not compiled with _FORTIFY_SOURCE"
    for object in "$build"/app/CMakeFiles/depositor-check.dir/main.cpp.o \
        "$build"/cli/CMakeFiles/depositor-check-cli.dir/main.cpp.o; do
        readelf -n "$object" | grep -q 'x86 feature: IBT, SHSTK' ||
            fail "$object was not compiled with -fcf-protection"
    done
    echo "hardening-check: yes for both programs"
fi

# The documentation: the licence, the changelog whose newest entry is this version, and a manual
# page of each program that names the version and the options its program has.
doc=$root/usr/share/doc/depositor-check
grep -q '^License: Expat$' "$doc/copyright" || fail "the copyright file names no Expat licence"
grep -q '^ Permission is hereby granted' "$doc/copyright" || fail "the copyright file has no licence text"
newest=$(zcat "$doc/changelog.gz" | sed -n 1p)
[[ "$newest" == "depositor-check ($version) "* ]] || fail "the changelog's newest entry is not $version: $newest"
for page in depositor-check depositor-check-cli; do
    man=$root/usr/share/man/man1/$page.1.gz
    [ -f "$man" ] || fail "the package has no manual page $page(1)"
    text=$(MANWIDTH=80 man -l "$man" 2>&1) || fail "man cannot show $page(1): $text"
    [[ "$text" == *"depositor-check $version"* ]] || fail "$page(1) does not name version $version"
    [[ "$text" == *--version* ]] || fail "$page(1) does not describe --version"
done

# --version of both programs, without a display.
for program in depositor-check depositor-check-cli; do
    answer=$(env -u DISPLAY -u WAYLAND_DISPLAY "$root/usr/bin/$program" --version) ||
        fail "$program --version failed"
    [ "$answer" = "$program $version" ] || fail "$program --version says '$answer', not '$program $version'"
done
echo "--version: $version"
for n in 16 24 32 48 64 128 256; do
    [ -f "$root/usr/share/icons/hicolor/${n}x$n/apps/depositor-check.png" ] ||
        fail "the package has no ${n}x$n icon"
done
# The desktop shows the same picture as the program's own window icon.
cmp -s "$root/usr/share/icons/hicolor/256x256/apps/depositor-check.png" "$mainicon" ||
    fail "the installed 256 px icon is not MAINICON"

# In place, the metadata must find its desktop entry and its icon.
timeout 60 desktop-file-validate "$root/usr/share/applications/$id.desktop"
timeout 60 appstreamcli validate-tree --no-net "$root" ||
    fail "appstreamcli validate-tree found errors in the installed tree"

unset QT_QPA_PLATFORM
timeout -k 5 90 xvfb-run -a -s "-screen 0 1024x768x24" \
    "$0" --display "$root/usr/bin/depositor-check" "$work/program.log"
