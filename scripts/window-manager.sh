# shellcheck shell=bash
# Sourced by the tests that run a program under a window manager on their own display.

# start_window_manager <log> <bound in s>: starts openbox as a job of the caller (its clean-up
# ends it with the other jobs) and returns once it has taken the screen, or 1 after the bound.
start_window_manager() {
    openbox >"$1" 2>&1 &
    local end=$((SECONDS + $2))
    until xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id'; do
        [ "$SECONDS" -lt "$end" ] || return 1
        sleep 0.1
    done
}
