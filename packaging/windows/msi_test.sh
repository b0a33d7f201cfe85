#!/usr/bin/env bash
# The Windows installer as a department deploys it, under Wine: msiexec /i ... /qn installs both
# programs for the machine, with the Start-menu shortcut and the installed programs' entry; the
# installed programs answer --version; a later version's installer replaces it (major upgrade);
# msiexec /x ... /qn leaves no file, folder, shortcut or registry entry of ours.
# usage: msi_test.sh <work dir> <build-msi> <version> <product code> <caption> <epoch> <file>...
# (the files the installer holds; a second installer, one patch version later, is built too)
set -euo pipefail
work=$1 build_msi=$2 version=$3 product=$4 caption=$5 epoch=$6
shift 6
here=$(cd "$(dirname "$0")/../.." && pwd)

fail() {
    echo "FAIL: $*" >&2
    exit 1
}

rm -rf "$work"
mkdir -p "$work"
IFS=. read -r major minor patch <<<"$version"
later=$major.$minor.$((patch + 1))
later_product=$(python3 -c 'import sys, uuid; print("{%s}" % str(uuid.uuid5(uuid.UUID(sys.argv[1]), sys.argv[2])).upper())' \
    "$product" "$later")
"$build_msi" "$work/old.msi" "$version" "$product" "$caption" "$epoch" "$@"
"$build_msi" "$work/new.msi" "$later" "$later_product" "$caption" "$epoch" "$@"

# A prefix of its own, so that the other tests' prefix never holds an installation.
export WINEPREFIX=${WINEPREFIX:-$here/build/windows/wine-prefix}-msi WINEDEBUG=-all
# shellcheck source=scripts/wine-paths
. "$here/scripts/wine-paths"
wine() { "$here/scripts/wine-run" "$@"; }
winpath() { echo "Z:${1//\//\\}"; }
drive=$WINEPREFIX/drive_c
folder="$drive/Program Files/depositor-check"

# Windows keeps a product's codes in the registry with each group's characters reversed.
packed() {
    local g=${1//[\{\}-]/}
    local out='' i
    for i in 0:8 8:4 12:4; do out+=$(rev <<<"${g:${i%%:*}:${i##*:}}"); done
    for ((i = 16; i < 32; i += 2)); do out+=${g:i+1:1}${g:i:1}; done
    echo "$out"
}
upgrade_code=6D2F3C1E-6B0A-4C41-9D0E-3A9F1D2B7C55
ours=(depositor-check "${product//[\{\}]/}" "${later_product//[\{\}]/}" "$upgrade_code"
    "$(packed "$product")" "$(packed "$later_product")" "$(packed "$upgrade_code")")
# What the registry holds of ours, once the server has written it out.
registry_of_ours() {
    "$WINESERVER" -w
    local pattern
    pattern=$(printf '%s\n' "${ours[@]}")
    grep -i -F -h -e "$pattern" "$WINEPREFIX/system.reg" "$WINEPREFIX/user.reg" || true
}
shortcuts() {
    find "$drive/ProgramData/Microsoft/Windows/Start Menu" "$drive/users" -name "$caption.lnk" \
        2>/dev/null || true
}

# An earlier run that stopped half-way leaves nothing behind either.
wine msiexec /x "$product" /qn >/dev/null 2>&1 || true
wine msiexec /x "$later_product" /qn >/dev/null 2>&1 || true

wine msiexec /i "$(winpath "$work/old.msi")" /qn /l "$(winpath "$work/install.log")" ||
    fail "msiexec /i: exit code $? ($(tail -n 5 "$work/install.log" 2>/dev/null))"
for f in depositor-check.exe depositor-check-cli.exe README.txt LICENSE.txt THIRD-PARTY-NOTICES.txt; do
    [ -f "$folder/$f" ] || fail "no $f in Program Files\\depositor-check"
done
[ -n "$(shortcuts)" ] || fail "no Start-menu shortcut named '$caption'"
# The shortcut starts the installed program and shows the product's icon (a .lnk names both).
python3 - "$(shortcuts | head -n 1)" <<'PY' || fail "the shortcut names not the program and its icon"
import sys
link = open(sys.argv[1], "rb").read()
sys.exit(0 if all(name.encode("utf-16-le") in link or name.encode() in link
                  for name in ("depositor-check.exe", "MainIcon.ico")) else 1)
PY
uninstall="HKLM\\Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\$product"
entry=$(wine reg query "$uninstall" 2>/dev/null | tr -d '\r') || fail "no installed programs' entry $uninstall"
for value in "DisplayName REG_SZ depositor-check" "DisplayVersion REG_SZ $version" \
    "Publisher REG_SZ The Depositor Check developers"; do
    grep -qE "^ +${value// /\\s+}\$" <<<"$entry" || fail "the entry lacks '$value': $entry"
done
# The list's icon, as Windows Installer registers it for the product (ARPPRODUCTICON).
icon=$(wine reg query "HKLM\\Software\\Classes\\Installer\\Products\\$(packed "$product")" /v ProductIcon \
    2>/dev/null | tr -d '\r' | sed -n 's/^ *ProductIcon *REG_SZ *//p')
[[ "$icon" == C:\\windows\\Installer\\*.ico ]] || fail "the product has no icon: '$icon'"
icon_file=$drive/${icon#C:\\}
icon_file=${icon_file//\\//}
[ -f "$icon_file" ] || fail "the product's icon $icon is not there"
echo "installed $version: files, shortcut '$caption', entry $product"

cli=$(wine "C:\\Program Files\\depositor-check\\depositor-check-cli.exe" --version | tr -d '\r')
[ "$cli" = "depositor-check-cli $version" ] || fail "the installed CLI says '$cli'"
program=$(wine "C:\\Program Files\\depositor-check\\depositor-check.exe" --version | tr -d '\r')
[ "$program" = "depositor-check $version" ] || fail "the installed program says '$program'"
echo "--version: $program, $cli"

[ -n "$(registry_of_ours)" ] || fail "the registry holds nothing of ours: the search is wrong"

wine msiexec /i "$(winpath "$work/new.msi")" /qn /l "$(winpath "$work/upgrade.log")" ||
    fail "msiexec /i of $later: exit code $?"
wine reg query "$uninstall" >/dev/null 2>&1 && fail "$version is still installed beside $later"
wine reg query "HKLM\\Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\$later_product" \
    >/dev/null 2>&1 || fail "$later has no installed programs' entry"
[ -f "$folder/depositor-check.exe" ] || fail "the upgrade left no program"
[ "$(shortcuts | wc -l)" = 1 ] || fail "shortcuts after the upgrade: $(shortcuts)"
echo "upgraded to $later: $version removed"

wine msiexec /x "$(winpath "$work/new.msi")" /qn || fail "msiexec /x: exit code $?"
[ ! -e "$folder" ] || fail "Program Files\\depositor-check is left: $(ls -A "$folder")"
[ ! -e "$(dirname "$icon_file")" ] || fail "the installer's copy of the icon is left: $icon"
[ -z "$(shortcuts)" ] || fail "shortcut left: $(shortcuts)"
left=$(registry_of_ours)
[ -z "$left" ] || fail "the registry still holds: $left"
echo "removed: no file, shortcut or registry entry left"
