#!/usr/bin/env bash
# The AppStream metainfo as built: valid, its licence the one at the root, one release for each
# entry of the changelog with the same date, the newest the project's version, and each
# screenshot one of docs/screenshots/ at the size it states.
# usage: metainfo_test.sh <metainfo.xml> <changelog> <source dir> <version>
set -euo pipefail
metainfo=$1
changelog=$2
source=$3
version=$4

fail() {
    echo "FAIL: $*" >&2
    exit 1
}

timeout 60 appstreamcli validate --no-net "$metainfo" ||
    fail "appstreamcli validate found problems in $metainfo"

grep -q '<project_license>MIT</project_license>' "$metainfo" || fail "project_license is not MIT"
[ "$(head -n1 "$source/LICENSE")" = "MIT License" ] || fail "LICENSE is not the MIT licence"

# "version date" for each entry, newest first, from dpkg's reading of the changelog.
expected=$(dpkg-parsechangelog -l "$changelog" --all --format rfc822 |
    awk '/^Version: /{v=$2} /^Date: /{sub(/^Date: /, ""); print v "\t" $0}' |
    while IFS=$'\t' read -r v d; do echo "$v $(date -u -d "$d" +%F)"; done)
actual=$(grep -o '<release version="[^"]*" date="[^"]*"' "$metainfo" |
    sed -E 's/<release version="([^"]*)" date="([^"]*)"/\1 \2/')
[ -n "$expected" ] || fail "no entry in $changelog"
[ "$actual" = "$expected" ] ||
    fail "the releases are not the changelog's entries: metainfo"$'\n'"$actual"$'\n'"changelog"$'\n'"$expected"
[ "${actual%% *}" = "$version" ] || fail "the newest release is ${actual%% *}, the version is $version"
# Every item of the newest entry is a line of the release's description.
items=$(dpkg-parsechangelog -l "$changelog" -S Changes | sed -n 's/^ *\* //p' | head -n1)
grep -qF "<li>$items" "$metainfo" || fail "the release does not say '$items'"

shots=0
while read -r width height name; do
    file=$source/docs/screenshots/$name
    [ -f "$file" ] || fail "screenshot $name is not in docs/screenshots/"
    size=$(identify -format '%w %h' "$file")
    [ "$size" = "$width $height" ] || fail "screenshot $name is $size, the metainfo says $width $height"
    shots=$((shots + 1))
done < <(grep -o '<image type="source" width="[0-9]*" height="[0-9]*">[^<]*' "$metainfo" |
    sed -E 's/.*width="([0-9]*)" height="([0-9]*)">.*\/([^/]*)$/\1 \2 \3/')
[ "$shots" -gt 0 ] || fail "no screenshot"
grep -q '<content_rating type="oars-1.1"' "$metainfo" || fail "no OARS content rating"
echo "metainfo: releases $(echo "$actual" | tr '\n' ' ')| $shots screenshots"
