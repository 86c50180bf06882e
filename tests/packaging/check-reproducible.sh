#!/usr/bin/env bash
# Two clean builds of the current commit, each in a fresh clone at a path of its
# own and made minutes apart, must pack to byte-identical packages: the zip, the
# setup, the MSIX package, the .deb, the web archive and winget's manifests (and
# so the same SHA256SUMS). Prints the first difference
# otherwise. Two full builds: several minutes, so not part of `make test`.
# Signed builds as well: SIGN_PKCS12, or SIGN_PKCS11_MODULE with SIGN_KEY and
# SIGN_CERT, with SIGN_PASSWORD_FILE or SIGN_PASSWORD, reach both builds (see
# package.sh); an ECDSA key signs differently every time, so only RSA keys give
# the same bytes. --test-certificate signs both with a throwaway certificate made
# for the check (tests/packaging/test_certificate.sh); --test-token with an RSA
# key on a software token made for it (tests/packaging/test_token.py).
# With a publisher profile (--publisher FILE, or PUBLISHER=FILE) both builds carry it.
# Usage: tests/packaging/check-reproducible.sh [--test-certificate | --test-token] [--publisher FILE]
#        (uncommitted changes are not in the clones)
set -euo pipefail
cd "$(dirname "$0")/../.."
caller=$OLDPWD  # a certificate named relative to where this was started is found from the clones too

commit=$(git rev-parse HEAD)
[ -z "$(git status --porcelain --untracked-files=no)" ] ||
    echo "note: uncommitted changes are not checked, only commit $commit"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

test_certificate=""
test_token=""
while [ $# -gt 0 ]; do
    case $1 in
        --test-certificate) test_certificate=yes ;;
        --test-token) test_token=yes ;;
        --publisher) PUBLISHER=${2:?--publisher needs a file}; shift ;;
        *) echo "usage: $0 [--test-certificate | --test-token] [--publisher FILE]" >&2; exit 2 ;;
    esac
    shift
done
# A throwaway key of the check's own replaces every signing setting of the caller's.
[ -z "$test_certificate$test_token" ] || unset "${!SIGN_@}"
if [ -n "$test_certificate" ]; then
    tests/packaging/test_certificate.sh "$work/certificate"
    export SIGN_PKCS12="$work/certificate/signer.p12" SIGN_PASSWORD_FILE="$work/certificate/password"
fi
if [ -n "$test_token" ]; then
    scripts/install-deps.sh package token
    /usr/bin/python3 tests/packaging/test_token.py "$work/token"
    export SOFTHSM2_CONF="$work/token/softhsm2.conf" SIGN_PKCS11_MODULE=/usr/lib/softhsm/libsofthsm2.so \
        SIGN_KEY="pkcs11:token=Estrazia%20prova;object=firma%20rsa;type=private" SIGN_PASSWORD_FILE="$work/token/pin"
fi
if [ -n "${PUBLISHER:-}" ]; then
    PUBLISHER=$(cd "$caller" && realpath -e "$PUBLISHER") || { echo "FAIL: no publisher profile $PUBLISHER"; exit 1; }
    export PUBLISHER
    echo "== both builds with the publisher profile $PUBLISHER"
fi
signing_key=${SIGN_PKCS12:-${SIGN_KEY:-}}
if [ -n "$signing_key" ]; then
    for variable in SIGN_PKCS12 SIGN_PKCS11_MODULE SIGN_CERT SIGN_PASSWORD_FILE; do
        [ -n "${!variable:-}" ] || continue
        path=$(cd "$caller" && realpath -e "${!variable}") || { echo "FAIL: no file ${!variable}"; exit 1; }
        export "$variable=$path"
    done
    echo "== both builds signed with $signing_key"
    [ -z "${SIGN_TIMESTAMP_URL:-}" ] || echo "note: time-stamped signatures differ from build to build"
fi

for build in one two; do
    echo "== build $build: a fresh clone of $commit in $work/$build"
    git clone -q --no-checkout . "$work/$build"
    git -C "$work/$build" checkout -q --detach "$commit"
    started=$SECONDS
    if ! (cd "$work/$build" && packaging/package.sh --no-check) >"$work/$build.log" 2>&1; then
        tail -n 30 "$work/$build.log"
        echo "FAIL: build $build did not pack"
        exit 1
    fi
    echo "   packed in $((SECONDS - started)) s"
    if [ -n "$signing_key" ] && ! grep -q "^signing the Windows programs" "$work/$build.log"; then
        echo "FAIL: build $build was not signed"
        exit 1
    fi
done

failures=0
files() { (cd "$1" && find . -type f | sed 's|^\./||' | LC_ALL=C sort); }
names=$(files "$work/one/dist")
[ "$names" = "$(files "$work/two/dist")" ] || { echo "FAIL: the builds packed different files"; exit 1; }
for name in $names; do
    if cmp "$work/one/dist/$name" "$work/two/dist/$name"; then
        echo "same: $name"
    else
        failures=$((failures + 1))
    fi
done
cat "$work/one/dist/SHA256SUMS"
[ "$failures" -eq 0 ] && echo "PASS: both builds of $commit packed the same bytes" || {
    echo "FAIL: $failures of the packages differ between the two builds"
    ! grep -q "^signing key: .*(ECDSA" "$work/one.log" ||
        echo "note: the key is an ECDSA key, whose signatures differ every time; only RSA-signed packages repeat"
    exit 1
}
