#!/usr/bin/env bash
# The real program read through the accessibility bus, as the Orca screen reader reads it, on a
# session bus of its own (nothing of the desktop's), under Xvfb with a window manager. The client
# (accessibility_bus.py) does the whole job through the bus alone; the program must then end
# with exit code 0.
# usage: accessibility_bus.sh <depositor-check>
set -euo pipefail

here=$(cd "$(dirname "$0")" && pwd)
. "$here/../../../scripts/window-manager.sh"
if [ "${1:-}" != --inner ]; then
    unset QT_QPA_PLATFORM DBUS_SESSION_BUS_ADDRESS AT_SPI_BUS_ADDRESS
    exec timeout 150 dbus-run-session -- \
        xvfb-run -a -s "-screen 0 1024x768x24" "$0" --inner "$@"
fi
shift
program=$1
export FORMS_SILENT=1
# Qt reads the bus only when it sees a screen reader running; the test is one.
export QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1 QT_ACCESSIBILITY=1
work=$(mktemp -d)
trap 'kill $(jobs -p) 2>/dev/null || true; rm -rf "$work"' EXIT

start_window_manager "$work/openbox.log" 30 ||
    { echo "FAIL: the window manager did not start within 30 s" >&2; exit 1; }

"$program" >"$work/out.log" 2>&1 &
pid=$!
status=0
# Debian's own Python: the client library is its package.
/usr/bin/python3 "$here/accessibility_bus.py" "$pid" || status=$?
code=0
for _ in $(seq 200); do
    kill -0 "$pid" 2>/dev/null || break
    sleep 0.1
done
if kill -0 "$pid" 2>/dev/null; then
    echo "FAIL: the program is still running after its close button's action" >&2
    status=1
else
    wait "$pid" || code=$?
    [ "$code" = 0 ] || { echo "FAIL: the program ended with $code" >&2; status=1; }
fi
if [ "$status" != 0 ]; then
    echo "--- program output" >&2
    cat "$work/out.log" >&2
fi
exit "$status"
