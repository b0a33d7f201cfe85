#!/usr/bin/env bash
# Runs <copies> copies of a command at once, each a client of a compositor of its own
# (on_weston.sh), all on one core: there a thread the program wakes runs only when the program
# lets go of the core, which is how a loaded machine runs it. Fails when any copy fails or hangs
# (on_weston.sh bounds each).
# usage: on_weston_one_core.sh <copies> <command> [args...]
set -euo pipefail
copies=$1
shift
here=$(dirname "$0")
# The first core this process may run on (a caller may have narrowed the set).
core=$(taskset -pc $$ | sed 's/.*: *//; s/[,-].*//')
pids=()
for _ in $(seq "$copies"); do
    "$here/on_weston.sh" taskset -c "$core" "$@" >/dev/null &
    pids+=($!)
done
failed=0
for pid in "${pids[@]}"; do
    status=0
    wait "$pid" || status=$?
    if [ "$status" != 0 ]; then
        case $status in 124 | 137) what="it hung" ;; *) what="it failed" ;; esac
        echo "a copy ended with $status ($what)" >&2
        failed=1
    fi
done
exit "$failed"
