#!/usr/bin/env bash
# make windows-sign's signing: without a certificate it says so and fails; with a throwaway
# self-signed code-signing certificate, made here with openssl, the programs and the installer
# carry signatures that osslsigncode verifies against it, and the signed program still runs.
# usage: sign_test.sh <work dir> <windows-sign> <program.exe> <cli.exe> <build-msi> <its arguments
#        but the output>...
set -euo pipefail
work=$1 sign=$2 program=$3 cli=$4 build_msi=$5
shift 5
here=$(cd "$(dirname "$0")/../.." && pwd)

fail() {
    echo "FAIL: $*" >&2
    exit 1
}

rm -rf "$work"
mkdir -p "$work/files"
cp "$program" "$cli" "$work/files/"
"$build_msi" "$work/files/depositor-check.msi" "$@"
files=("$work/files/$(basename "$program")" "$work/files/$(basename "$cli")"
    "$work/files/depositor-check.msi")

status=0
message=$(env -u WINDOWS_SIGN_PKCS12 "$sign" "${files[@]}" 2>&1) || status=$?
[ "$status" = 1 ] || fail "without a certificate: exit code $status, not 1"
[[ "$message" == *"no certificate"*WINDOWS_SIGN_PKCS12* ]] || fail "without a certificate it says: $message"
echo "no certificate: $message"

openssl req -x509 -newkey rsa:2048 -nodes -sha256 -days 2 -subj "/CN=depositor-check test signing" \
    -addext "keyUsage=critical,digitalSignature" -addext "extendedKeyUsage=codeSigning" \
    -keyout "$work/key.pem" -out "$work/cert.pem" 2>"$work/openssl.log" ||
    fail "openssl req: $(cat "$work/openssl.log")"
openssl pkcs12 -export -inkey "$work/key.pem" -in "$work/cert.pem" -out "$work/cert.p12" \
    -passout pass:throwaway 2>>"$work/openssl.log" || fail "openssl pkcs12: $(cat "$work/openssl.log")"

status=0
WINDOWS_SIGN_PKCS12=$work/cert.p12 WINDOWS_SIGN_PASSWORD=wrong "$sign" "${files[0]}" \
    >/dev/null 2>&1 || status=$?
[ "$status" = 1 ] || fail "with a wrong password: exit code $status, not 1"

WINDOWS_SIGN_PKCS12=$work/cert.p12 WINDOWS_SIGN_PASSWORD=throwaway "$sign" "${files[@]}" ||
    fail "signing failed"
for f in "${files[@]}"; do
    verified=$(osslsigncode verify -CAfile "$work/cert.pem" -in "$f" 2>&1) ||
        fail "osslsigncode verify $(basename "$f"): $verified"
    grep -q '^Signature verification: ok' <<<"$verified" ||
        fail "$(basename "$f"): $verified"
    grep -q 'Subject: /CN=depositor-check test signing' <<<"$verified" ||
        fail "$(basename "$f") is not signed by the test's certificate: $verified"
    echo "verified $(basename "$f")"
done

answer=$("$here/scripts/wine-run" "$work/files/$(basename "$program")" --version | tr -d '\r') ||
    fail "the signed $(basename "$program") does not run"
echo "the signed program runs: $answer"
