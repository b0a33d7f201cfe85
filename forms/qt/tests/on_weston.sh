#!/usr/bin/env bash
# Runs a command as a client of a Wayland compositor of its own: weston on its headless backend,
# in a runtime folder of its own (set whether or not the caller has XDG_RUNTIME_DIR).
# usage: on_weston.sh <command> [args...]
set -euo pipefail
runtime=$(mktemp -d)
chmod 700 "$runtime"
socket=forms-test-$$
weston_pid=
cleanup() {
    [ -z "$weston_pid" ] || kill "$weston_pid" 2>/dev/null || true
    wait 2>/dev/null || true
    rm -rf "$runtime"
}
trap cleanup EXIT
XDG_RUNTIME_DIR=$runtime weston --backend=headless-backend.so --socket="$socket" --idle-time=0 \
    --no-config >"$runtime/weston.log" 2>&1 &
weston_pid=$!
# Waits for the compositor's socket, a bounded number of polls: a loaded machine starts it late.
for _ in $(seq 300); do
    [ -S "$runtime/$socket" ] && break
    kill -0 "$weston_pid" 2>/dev/null || { echo "weston ended: $(cat "$runtime/weston.log")" >&2; exit 1; }
    sleep 0.1
done
[ -S "$runtime/$socket" ] || { echo "weston did not start: $(cat "$runtime/weston.log")" >&2; exit 1; }
status=0
timeout -k 5 90 env -u DISPLAY XDG_RUNTIME_DIR="$runtime" WAYLAND_DISPLAY="$socket" \
    QT_QPA_PLATFORM=wayland "$@" || status=$?
if [ "$status" != 0 ]; then
    echo "exit code $status; the compositor's log:" >&2
    cat "$runtime/weston.log" >&2
fi
exit "$status"
