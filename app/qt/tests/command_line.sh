#!/usr/bin/env bash
# The window program's command line, answered before any window: the usage, the version, a wrong
# option or argument (exit code 2, one line naming it), and the toolkit's own options, which reach
# the toolkit (a display or window system they name that cannot be reached: exit code 1, one line
# naming it). No display is needed for any of it.
# usage: command_line.sh <depositor-check> <version>
set -euo pipefail
program=$1
version=$2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }

# args | exit code | lines on standard output | lines on standard error | text of that output
while IFS='|' read -r args code outlines errlines text; do
    status=0
    # shellcheck disable=SC2086 # the arguments are words
    timeout 30 env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM FORMS_SILENT=1 \
        "$program" $args </dev/null >"$work/out" 2>"$work/err" || status=$?
    what="'$args': exit code $status, stdout: $(cat "$work/out"), stderr: $(cat "$work/err")"
    [ "$status" = "$code" ] || fail "expected exit code $code; $what"
    if [ "$outlines" = any ]; then
        [ -s "$work/out" ] || fail "nothing on standard output; $what"
    else
        [ "$(wc -l <"$work/out")" = "$outlines" ] || fail "expected $outlines lines on stdout; $what"
    fi
    [ "$(wc -l <"$work/err")" = "$errlines" ] || fail "expected $errlines lines on stderr; $what"
    if [ "$code" = 0 ]; then
        grep -qF -- "$text" "$work/out" || fail "stdout lacks '$text'; $what"
    else
        grep -qF -- "$text" "$work/err" || fail "stderr lacks '$text'; $what"
    fi
    echo "'$args': $status"
done <<CASES
--help|0|any|0|Usage: depositor-check
-h|0|any|0|--version
--help|0|any|0|-display NAME
--bogus --help|2|0|1|unknown option '--bogus'
--version|0|1|0|depositor-check $version
--version --bogus|0|1|0|depositor-check $version
--bogus|2|0|1|unknown option '--bogus'
-x|2|0|1|unknown option '-x'
identifier|2|0|1|unexpected argument 'identifier'
-display|2|0|1|option '-display' needs a value
-display bogus:0|1|0|1|X11 display bogus:0
--display bogus:0|1|0|1|X11 display bogus:0
-platform foo|1|0|1|'foo'
-platform offscreen --bogus|2|0|1|unknown option '--bogus'
CASES
# The usage fits a terminal.
"$program" --help | awk 'length > 79 { print "FAIL: a line of the usage is longer than 79: " $0; bad = 1 } END { exit bad }'
echo "command line: passed"
