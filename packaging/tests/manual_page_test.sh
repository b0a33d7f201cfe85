#!/usr/bin/env bash
# The window program's manual page as man shows it: every option its --help names, and the exit
# status of each way it ends (a display that cannot be opened among them).
# usage: manual_page_test.sh <depositor-check> <depositor-check.1.gz>
set -euo pipefail
fail() { echo "FAIL: $*" >&2; exit 1; }
text=$(MANWIDTH=80 man -l "$2" 2>&1) || fail "man cannot show $2: $text"
options=$(env -u DISPLAY -u WAYLAND_DISPLAY "$1" --help | grep -oE '^  -[-a-z]+' | tr -d ' ')
[ -n "$options" ] || fail "--help names no option"
for option in $options; do
    grep -qF -- "$option" <<<"$text" || fail "the manual page does not describe $option"
done
status=$(sed -n '/^EXIT STATUS/,/^[A-Z]/p' <<<"$text" | tr -s ' \n' ' ')
for words in "0 The window was closed" "1 The program could not start" "display" \
    "2 The command line"; do
    grep -qF -- "$words" <<<"$status" || fail "EXIT STATUS does not say '$words': $status"
done
echo "manual page: $(echo $options) and the exit codes described"
