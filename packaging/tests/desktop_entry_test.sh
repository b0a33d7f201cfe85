#!/usr/bin/env bash
# The desktop entry as desktop-file-validate reads it: no error, no warning and no hint (a hint
# names what puts the program twice in menus, such as a second main category).
# usage: desktop_entry_test.sh <desktop-file-validate> <entry.desktop>
set -euo pipefail
out=$(timeout 60 "$1" "$2" 2>&1) || { echo "FAIL: $out" >&2; exit 1; }
if [ -n "$out" ]; then
    echo "FAIL: desktop-file-validate says: $out" >&2
    exit 1
fi
echo "desktop entry: valid, nothing to note"
