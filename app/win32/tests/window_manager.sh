#!/usr/bin/env bash
# depositor-check.exe under Wine on a display with a window manager (openbox), by keyboard alone:
# each window the button opens is closed by a key, and the keys typed next must reach the main
# window. Who has the window system's focus once a window closes is decided between Wine and the
# window manager, so the round is repeated.
# usage: window_manager.sh <depositor-check.exe> [rounds]
set -euo pipefail

if [ "${1:-}" != --inner ]; then
    exec timeout 200 xvfb-run -a -s "-screen 0 1024x768x24" "$0" --inner "$@"
fi
shift
program=$1
rounds=${2:-5}
top=$(cd "$(dirname "$0")/../../.." && pwd)
export FORMS_SILENT=1 WINEDEBUG=${WINEDEBUG:--all}
export WINEPREFIX=${WINEPREFIX:-$top/build/windows/wine-prefix}
. "$top/scripts/wine-paths"
. "$top/scripts/window-manager.sh"
work=$(mktemp -d)
cleanup() {
    jobs -p | xargs -r kill 2>/dev/null || true
    # What Wine started on this display ends with it (the prefix's desktop process among them).
    "$WINESERVER" -w 2>/dev/null || true
    rm -rf "$work"
}
trap cleanup EXIT

fail() { echo "FAIL: $*" >&2; exit 1; }
# Every wait is for a state, polled, with a bound: a loaded machine is slow, never wrong.
bound=30
# The first visible window whose name matches, wider than the pixel that Wine maps for the
# zero-size application window (which has the error report's name too); prints its id.
find_window() {
    local id
    for id in $(xdotool search --onlyvisible --name "$1" 2>/dev/null || true); do
        eval "$(xdotool getwindowgeometry --shell "$id")"
        if [ "$WIDTH" -gt 1 ]; then echo "$id"; return 0; fi
    done
    return 1
}
wait_window() {
    local end=$((SECONDS + bound))
    while [ "$SECONDS" -lt "$end" ]; do
        find_window "$1" && return 0
        sleep 0.1
    done
    return 1
}
wait_gone() {
    local end=$((SECONDS + bound))
    while [ "$SECONDS" -lt "$end" ]; do
        find_window "$1" >/dev/null || return 0
        sleep 0.1
    done
    return 1
}
# Keys go to the window that has the window system's focus.
focus_name() {
    local f
    f=$(xdotool getwindowfocus 2>/dev/null || echo 0)
    echo "$f ($(xdotool getwindowname "$f" 2>/dev/null || echo '?'))"
}
wait_focus() { # <window> <after what>
    local end=$((SECONDS + bound))
    while [ "$SECONDS" -lt "$end" ]; do
        [ "$(xdotool getwindowfocus 2>/dev/null)" = "$1" ] && return 0
        sleep 0.1
    done
    fail "$2: the window system's focus is on $(focus_name), not on the main window $1"
}

start_window_manager "$work/openbox.log" "$bound" ||
    fail "the window manager did not start within $bound s"

main_name='^رقم کنترلي شناسه'
result_name='^رقم کنترلي$'
report_name='^depositor-check$'
"$top/scripts/wine-run" "$program" >"$work/out.log" 2>&1 &
pid=$!
main=$(wait_window "$main_name") || fail "the main window did not appear"
wait_focus "$main" "at start"

# Space on the focused button opens a window; `key` closes it.
press_and_close() { # <window name> <key> <what>
    xdotool key space
    wait_window "$1" >/dev/null || fail "$3: no window"
    xdotool key "$2"
    wait_gone "$1" || fail "$3: $2 did not close the window"
    wait_focus "$main" "$3, closed with $2"
}
for round in $(seq "$rounds"); do
    # The field has the focus (at start, or by Shift+Tab, which selects its text).
    xdotool type --delay 20 "5-"
    xdotool key Tab
    press_and_close "$report_name" Return "round $round: the error report"
    xdotool key shift+Tab
    xdotool type --delay 20 "58"
    xdotool key Tab
    press_and_close "$result_name" Escape "round $round: the result after the error report"
    xdotool key shift+Tab
done
echo "$rounds rounds: the keys reached the main window after each window closed"

# The close button, at the title bar's right end (Alt+F4 is the window manager's own key).
eval "$(xdotool getwindowgeometry --shell "$main")"
xdotool mousemove --window "$main" $((WIDTH - 12)) 10 click 1
end=$((SECONDS + bound))
while kill -0 "$pid" 2>/dev/null; do
    [ "$SECONDS" -lt "$end" ] || fail "the program did not end after its close button was clicked"
    sleep 0.1
done
status=0
wait "$pid" || status=$?
[ "$status" = 0 ] || fail "exit code $status after the close button"
echo "window manager: passed"
