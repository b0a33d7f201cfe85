#!/usr/bin/env bash
# The real program against faults of the desktop around it: its display going away, too little
# memory or threads to start, a signal while it waits on the window system. Each ends with one
# line on standard error and exit code 1, never a hang or a signal's death.
# usage: faults.sh <depositor-check>
set -euo pipefail

program=$1
export FORMS_SILENT=1
unset QT_QPA_PLATFORM WAYLAND_DISPLAY
work=$(mktemp -d)
trap 'kill $(jobs -p) 2>/dev/null || true; rm -rf "$work"' EXIT

fail() { echo "FAIL: $*" >&2; exit 1; }
# Every wait is for a state, polled, with this bound in seconds (a loaded machine is slow).
bound=30
caption='رقم کنترلي شناسه واريز کننده'

# Starts an X server of its own on a free display; sets xpid and DISPLAY.
start_x() {
    rm -f "$work/display"
    Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp 3>"$work/display" \
        >"$work/xvfb.log" 2>&1 &
    xpid=$!
    local end=$((SECONDS + bound))
    until [ -s "$work/display" ]; do
        [ "$SECONDS" -lt "$end" ] || fail "the X server did not start: $(cat "$work/xvfb.log")"
        sleep 0.1
    done
    DISPLAY=":$(cat "$work/display")"
    export DISPLAY
}
wait_window() {
    local end=$((SECONDS + bound))
    while [ "$SECONDS" -lt "$end" ]; do
        xdotool search --onlyvisible --name "$caption" >/dev/null 2>&1 && return 0
        sleep 0.1
    done
    return 1
}
# Waits for the process to end; sets status, or fails naming what it waits for.
wait_end() { # <pid> <what>
    local end=$((SECONDS + bound))
    while [ "$SECONDS" -lt "$end" ] && kill -0 "$1" 2>/dev/null; do sleep 0.1; done
    if kill -0 "$1" 2>/dev/null; then
        kill -KILL "$1" 2>/dev/null || true
        fail "$2: the program still ran $bound s later (wchan $(cat "/proc/$1/wchan" 2>/dev/null))"
    fi
    status=0
    wait "$1" || status=$?
}
# Exit code 1 and a single line on standard error that matches the pattern.
one_line() { # <what> <stderr file> <pattern>
    [ "$status" = 1 ] || fail "$1: exit code $status, not 1: $(cat "$2")"
    [ "$(wc -l <"$2")" = 1 ] || fail "$1: not one line on standard error: $(cat "$2")"
    grep -Eq -- "$3" "$2" || fail "$1: the line does not say '$3': $(cat "$2")"
    echo "$1: $(cat "$2")"
}

# The display goes away under the running program: the toolkit's line, exit code 1, no crash.
start_x
"$program" >"$work/gone.out" 2>"$work/gone.err" &
pid=$!
wait_window || fail "no window: $(cat "$work/gone.err")"
kill "$xpid"
wait "$xpid" 2>/dev/null || true
wait_end "$pid" "the display gone"
one_line "the display gone" "$work/gone.err" "lost the X11 display :"

# A start without the memory for its threads or libraries says so, and ends: never waits for
# ever, never blames the display. Where a limit leaves enough, the window comes and log-off ends
# it. (The sanitizers reserve more address space than any limit here.)
start_x
if [[ $(ldd "$program") == *libasan* ]]; then
    echo "memory limits: not checked under the address sanitizer"
else
    named=0
    for limit in 80000 90000 100000 110000 120000 140000 160000; do
        (ulimit -v "$limit" && exec "$program") >"$work/mem.out" 2>"$work/mem.err" &
        pid=$!
        # Until it ends, shows its window, or neither within the bound.
        end=$((SECONDS + bound)) state=
        until [ -n "$state" ]; do
            if ! kill -0 "$pid" 2>/dev/null; then
                state=ended
            elif xdotool search --onlyvisible --name "$caption" >/dev/null 2>&1; then
                state=shown
            elif [ "$SECONDS" -ge "$end" ]; then
                kill -KILL "$pid" 2>/dev/null || true
                fail "ulimit -v $limit: no window and no end after $bound s: $(cat "$work/mem.err")"
            else
                sleep 0.1
            fi
        done
        if [ "$state" = shown ]; then
            kill -TERM "$pid" 2>/dev/null || true # it may have ended by itself meanwhile
        fi
        wait_end "$pid" "ulimit -v $limit"
        if [ "$state" = shown ] && [ "$status" = 0 ] && [ ! -s "$work/mem.err" ]; then
            echo "ulimit -v $limit: started"
            continue
        fi
        # A thread that cannot start once the window is up ends the program alike.
        one_line "ulimit -v $limit" "$work/mem.err" "cannot start a thread|out of memory"
        named=$((named + 1))
    done
    [ "$named" -gt 0 ] || fail "no limit kept the program from starting: none was checked"
fi
kill "$xpid"
wait "$xpid" 2>/dev/null || true

# A display that accepts the connection and never answers holds the start; a signal ends it, with
# a line, as log-off (SIGTERM) or Ctrl+C (SIGINT) would.
port=
for n in $(seq 50 99); do
    python3 - "$((6000 + n))" "$work/accepted" >"$work/silent.log" 2>&1 <<'EOF' &
import socket, sys
s = socket.socket()
s.setsockopt(socket.SOL_SOCKET, socket.SO_REUSEADDR, 1)
try:
    s.bind(("127.0.0.1", int(sys.argv[1])))
except OSError:
    sys.exit(3)
s.listen(8)
print("listening", flush=True)
held = []
while True:
    held.append(s.accept()[0])
    open(sys.argv[2], "a").write("accepted\n")
EOF
    lpid=$!
    until grep -q listening "$work/silent.log" 2>/dev/null || ! kill -0 "$lpid" 2>/dev/null; do
        sleep 0.05
    done
    if kill -0 "$lpid" 2>/dev/null; then port=$n; break; fi
done
[ -n "$port" ] || fail "no free port for a silent display"
for sig in TERM INT; do
    rm -f "$work/accepted"
    env --default-signal="$sig" DISPLAY="127.0.0.1:$port" "$program" \
        >"$work/silent.out" 2>"$work/silent.err" &
    pid=$!
    end=$((SECONDS + bound))
    until [ -s "$work/accepted" ]; do
        [ "$SECONDS" -lt "$end" ] || fail "SIG$sig: the program did not reach the display"
        sleep 0.05
    done
    kill -"$sig" "$pid" || true # an end before it shows in the check below
    wait_end "$pid" "SIG$sig while starting"
    one_line "SIG$sig while starting" "$work/silent.err" "stopped by a signal while starting"
done
kill "$lpid"
echo "faults: passed"
