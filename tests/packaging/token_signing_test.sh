#!/usr/bin/env bash
# Windows packages signed with a key that never leaves its token: a SoftHSM2
# token made here (tests/packaging/test_token.py), keys generated on it, a
# throwaway authority with an intermediate. Packs over the builds already made
# (packaging/package.sh --no-check; one RSA build as a publisher runs it, make
# package with every check on), then:
#  - every refusal stops package.sh within seconds, before anything is built,
#    with one line naming its setting, and leaves no dist/;
#  - a wrong PIN reaches the token exactly once (pkcs11-spy between the build and
#    the token counts the C_Login calls), and a good build logs in once to check
#    the key and once per signature;
#  - RSA 2048 with its certificate read from the token, and ECDSA P-256 with
#    SIGN_CERT holding an intermediate: estrazia.exe in the zip, the setup and the
#    uninstaller it installs verify against the root at the commit's time, the
#    intermediate is in the signature, the homepage is its link;
#  - RSA 4096 and ECDSA P-384 sign and verify too;
#  - two RSA builds are the same bytes; the PIN shows on no process's command
#    line while a build signs (every /proc/*/cmdline read throughout) and in no
#    log, and no copy of it is left behind;
#  - the token-signed setup installs, starts, upgrades and uninstalls under Wine.
# dist/ is put back as it was. Needs Wine; starts its own Xvfb.
# Usage: tests/packaging/token_signing_test.sh
set -euo pipefail
cd "$(dirname "$0")/../.."

source tests/packaging/signing_helpers.sh
sampler=""
clean_up_test() { [ -z "$sampler" ] || kill "$sampler" 2>/dev/null || true; }

token=$work/token
/usr/bin/python3 tests/packaging/test_token.py "$token"
export SOFTHSM2_CONF=$token/softhsm2.conf
module=/usr/lib/softhsm/libsofthsm2.so
spy=$(dpkg -L opensc-pkcs11 | grep '/pkcs11/pkcs11-spy\.so$')
ca=$token/ca.pem
pin=$(cat "$token/pin")
printf 'not-%s' "$pin" >"$work/wrong-pin"
uri() { echo "pkcs11:token=Estrazia%20prova;$1"; }
rsa_key=$(uri "object=firma%20rsa;type=private")
ec_key=$(uri "id=%03;type=private")
commit_time=$(git log -1 --format=%ct 2>/dev/null || stat -c %Y CMakeLists.txt)
homepage=$(sed -n 's/^ESTRAZIA_HOMEPAGE_URL:STRING=//p' build/windows/CMakeCache.txt)

# C_Login calls in a pkcs11-spy log, one line each: what the token answered.
logins() { awk '/^[0-9]+: C_Login$/ { open = 1 } open && /^Returned:/ { print $3; open = 0 }' "$1" 2>/dev/null; }

echo "== refusals"
# name | what it must name | settings (| separates them)
refusals=(
    "module missing|SIGN_PKCS11_MODULE|SIGN_PKCS11_MODULE=$work/no-such-module.so|SIGN_KEY=$rsa_key|SIGN_PASSWORD_FILE=$token/pin"
    "module not PKCS#11 (OpenSSL's engine)|SIGN_PKCS11_MODULE|SIGN_PKCS11_MODULE=$(dpkg -L libengine-pkcs11-openssl | grep '/engines-3/pkcs11\.so$')|SIGN_KEY=$rsa_key|SIGN_PASSWORD_FILE=$token/pin"
    "no module|SIGN_PKCS11_MODULE|SIGN_KEY=$rsa_key|SIGN_PASSWORD_FILE=$token/pin"
    "no such token|SIGN_KEY|SIGN_PKCS11_MODULE=$module|SIGN_KEY=$(echo "$rsa_key" | sed 's/Estrazia%20prova/Nessun%20token/')|SIGN_PASSWORD_FILE=$token/pin"
    "wrong PIN in a file|SIGN_PASSWORD_FILE|SIGN_PKCS11_MODULE=$spy|PKCS11SPY=$module|PKCS11SPY_OUTPUT=$work/spy-wrong-file.log|SIGN_KEY=$rsa_key|SIGN_PASSWORD_FILE=$work/wrong-pin"
    "wrong PIN in the environment|SIGN_PASSWORD|SIGN_PKCS11_MODULE=$spy|PKCS11SPY=$module|PKCS11SPY_OUTPUT=$work/spy-wrong-variable.log|SIGN_KEY=$rsa_key|SIGN_PASSWORD=not-$pin"
    "no PIN|SIGN_PASSWORD_FILE|SIGN_PKCS11_MODULE=$module|SIGN_KEY=$rsa_key"
    "PIN in the URI|SIGN_KEY|SIGN_PKCS11_MODULE=$module|SIGN_KEY=$rsa_key;pin-value=$pin|SIGN_PASSWORD_FILE=$token/pin"
    "no such key|SIGN_KEY|SIGN_PKCS11_MODULE=$module|SIGN_KEY=$(uri "object=nessuna")|SIGN_PASSWORD_FILE=$token/pin"
    "certificate of another key|SIGN_CERT|SIGN_PKCS11_MODULE=$module|SIGN_KEY=$rsa_key|SIGN_CERT=$token/stranger.pem|SIGN_PASSWORD_FILE=$token/pin"
    "certificate not for code signing|SIGN_CERT|SIGN_PKCS11_MODULE=$module|SIGN_KEY=$rsa_key|SIGN_CERT=$token/rsa-server.pem|SIGN_PASSWORD_FILE=$token/pin"
    "no certificate on the token|SIGN_KEY|SIGN_PKCS11_MODULE=$module|SIGN_KEY=$ec_key|SIGN_PASSWORD_FILE=$token/pin"
    "a PKCS#12 file and a token key|SIGN_PKCS12|SIGN_PKCS12=$token/ca.pem|SIGN_PKCS11_MODULE=$module|SIGN_KEY=$rsa_key|SIGN_PASSWORD_FILE=$token/pin"
)
slowest=0
for row in "${refusals[@]}"; do
    IFS='|' read -r -a fields <<<"$row"
    what=${fields[0]} setting=${fields[1]}
    started=$(date +%s%N)
    status=0
    package_with refused "${fields[@]:2}" || status=$?
    took=$((($(date +%s%N) - started) / 1000000))
    [ "$took" -le "$slowest" ] || slowest=$took
    said=$(grep -v '^Installing\|^ *$' "$work/refused.log" | tail -n 1)
    if [ "$status" -eq 0 ]; then
        fail "$what: package.sh signed anyway"
    elif [[ "$said" != *"$setting"* ]]; then
        cat "$work/refused.log"
        fail "$what: package.sh's last line does not name $setting: $said"
    elif grep -q '^packed:\|signing the Windows programs' "$work/refused.log" || [ -e dist ]; then
        fail "$what: package.sh went on to build, or left a dist/"
    elif [ "$took" -gt 20000 ]; then
        fail "$what: package.sh took $took ms to refuse"
    else
        pass "$what: refused in $took ms: $said"
    fi
done
echo "slowest refusal: $slowest ms"
for source in file variable; do
    answers=$(logins "$work/spy-wrong-$source.log" | tr '\n' ' ')
    if [ "$answers" = "CKR_PIN_INCORRECT " ]; then
        pass "a wrong PIN in the $source reached the token once: one C_Login, answered CKR_PIN_INCORRECT"
    else
        fail "a wrong PIN in the $source: the token saw C_Login answered ${answers:-never}, not once CKR_PIN_INCORRECT"
    fi
done

echo "== signed with the token's keys"
# Every process's command line, read every few milliseconds while the builds sign.
/usr/bin/python3 - "$token/pin" "$work/sampler" <<'PY' &
import os, sys, time
pin = open(sys.argv[1], "rb").read().strip()
out = sys.argv[2]
seen, leaks = set(), set()
while not os.path.exists(out + ".stop"):
    for pid in filter(str.isdigit, os.listdir("/proc")):
        try:
            with open(f"/proc/{pid}/cmdline", "rb") as f:
                line = f.read().replace(b"\0", b" ")
        except OSError:
            continue
        if pin in line:
            leaks.add(line)
        if b"osslsigncode sign" in line and b"-pkcs11module" in line:
            seen.add(pid)
    time.sleep(0.003)
with open(out, "w") as report:
    report.write(f"{len(seen)}\n")
    for line in leaks:
        report.write(line.decode(errors="replace") + "\n")
PY
sampler=$!
started=$SECONDS
# As the publisher's guide (docs/publishing.md) gives it: make package with a PIN file, every package check on.
pack --checked rsa SIGN_PKCS11_MODULE="$spy" PKCS11SPY="$module" PKCS11SPY_OUTPUT="$work/spy-rsa.log" \
    SIGN_KEY="$rsa_key" SIGN_PASSWORD_FILE="$token/pin"
pack rsa-again SIGN_PKCS11_MODULE="$module" SIGN_KEY="$rsa_key" SIGN_PASSWORD_FILE="$token/pin"
pack ec SIGN_PKCS11_MODULE="$spy" PKCS11SPY="$module" PKCS11SPY_OUTPUT="$work/spy-ec.log" \
    SIGN_KEY="$ec_key" SIGN_CERT="$token/ec-chain.pem" SIGN_PASSWORD="$pin"
echo "packed three times in $((SECONDS - started)) s"
touch "$work/sampler.stop"
wait "$sampler" || true
sampler=""
signings_seen=$(head -n 1 "$work/sampler")
if [ "$(wc -l <"$work/sampler")" -gt 1 ]; then
    fail "the PIN showed on a command line: $(tail -n +2 "$work/sampler" | head -n 3)"
elif [ "$signings_seen" -lt 1 ]; then
    fail "the command lines were read, but no signing was caught among them"
else
    pass "the PIN showed on no process's command line ($signings_seen signing processes caught while they ran)"
fi
if grep -rqF -- "$pin" "$work"/rsa*.log "$work"/ec.log "$work"/refused.log "$work/osslsigncode-command-lines"; then
    fail "the PIN shows in a build's output or on osslsigncode's command line"
elif grep -rqF -- "$pin" "$work"/*.tmp; then
    fail "a copy of the PIN was left in a build's temporary folder"
else
    pass "the PIN is in no build's output and no copy of it is left behind"
fi
# The checked build's checks sign with keys of their own and never reach the token.
for build in rsa ec; do
    answers=$(logins "$work/spy-$build.log" | sort | uniq -c | tr -s ' ' | tr '\n' ';')
    if [ "$answers" = " 4 CKR_OK;" ]; then
        pass "the $build build logs in 4 times: once to check the key, once for each of the 3 signatures"
    else
        fail "the $build build's C_Login answers: $answers"
    fi
done
if ! grep -q '^ok: the program unpacked from the .deb starts' "$work/rsa.log"; then
    fail "make package with the token's key did not run every package check to its end"
else
    pass "make package with the token's key and a PIN file ran every package check, with standard input closed"
fi

if diff -r "$work/rsa" "$work/rsa-again" >/dev/null; then
    pass "two RSA-signed builds are the same byte for byte ($(cd "$work/rsa" && echo *))"
else
    fail "two RSA-signed builds differ: $(diff -rq "$work/rsa" "$work/rsa-again" | tr '\n' ' ')"
fi

use_wine
setup_works rsa
for build in rsa ec; do
    unpack_program "$build"
    take_uninstaller "$build"
done
wineserver -k 2>/dev/null || true

# The intermediate authority, as the bytes a signature carries.
/usr/bin/python3 - "$token/ec-chain.pem" "$work/intermediate.der" <<'PY'
import sys
from cryptography import x509
from cryptography.hazmat.primitives.serialization import Encoding
text = open(sys.argv[1], "rb").read()
marker = b"-----BEGIN CERTIFICATE-----"
open(sys.argv[2], "wb").write(x509.load_pem_x509_certificate(marker + text.split(marker)[2]).public_bytes(Encoding.DER))
PY
verifies() {  # verifies PROGRAM KEY-DESCRIPTION: against the root alone, at the commit's time
    osslsigncode verify -CAfile "$ca" -time "$commit_time" -in "$1" >"$work/verify.log" 2>&1 &&
        grep -q "Subject: /O=Estrazia test/CN=Estrazia test publisher $2" "$work/verify.log"
}
for build in rsa ec; do
    key=$([ "$build" = rsa ] && echo rsa2048 || echo p256)
    for program in "$work/$build-zip/estrazia.exe" "$work/$build/$setup_name" "$work/$build-uninstaller.exe"; do
        [ -f "$program" ] || continue
        what=${program#"$work/"}
        if ! verifies "$program" "$key"; then
            cat "$work/verify.log"
            fail "$what does not verify against the test root as signed by the $key key"
        elif ! grep -qxF "	URL description: $homepage" "$work/verify.log" ||
                ! grep -qxF "	Text description: Estrazia" "$work/verify.log"; then
            grep "description" "$work/verify.log"
            fail "$what's signature does not name Estrazia with the link $homepage"
        else
            pass "$what verifies against the test root at the commit's time, signed by the $key key, named Estrazia with the link $homepage"
        fi
        if [ "$build" = ec ]; then
            rm -f "$work/signature.der"
            osslsigncode extract-signature -in "$program" -out "$work/signature.der" >/dev/null 2>&1
            if /usr/bin/python3 -c 'import sys; sys.exit(open(sys.argv[1], "rb").read() not in open(sys.argv[2], "rb").read())' \
                    "$work/intermediate.der" "$work/signature.der"; then
                pass "$what carries the intermediate authority from SIGN_CERT"
            else
                fail "$what does not carry the intermediate authority from SIGN_CERT"
            fi
        fi
    done
done

echo "== the other key types"
for name in rsa4096 p384; do
    checked="$work/checked-$name"
    mkdir -p "$checked"
    cp build/windows/estrazia.exe "$work/$name.exe"
    key_id=$(awk -v name="$name" '$1 == name { print $3 }' "$token/keys")
    if SIGN_PKCS11_MODULE=$module SIGN_KEY=$(uri "id=%$key_id") SIGN_CERT=$token/$name-chain.pem \
            SIGN_PASSWORD_FILE=$token/pin /usr/bin/python3 packaging/signing/check-signing-key.py "$checked" >/dev/null &&
            SIGN_PKCS11_MODULE=$module SIGN_KEY=$(uri "id=%$key_id") SIGN_CERTIFICATES=$checked/certificates.pem \
            SIGN_PASSWORD_FILE=$checked/pin SOURCE_DATE_EPOCH=$commit_time packaging/signing/sign-windows.sh "$work/$name.exe" &&
            verifies "$work/$name.exe" "$(awk -v name="$name" '$1 == name { print $2 }' "$token/keys")"; then
        pass "a $name key on the token signs, and the signature verifies"
    else
        cat "$work/verify.log" 2>/dev/null || true
        fail "a $name key on the token did not sign, or its signature does not verify"
    fi
done

echo "token signing: $failures failed"
[ "$failures" -eq 0 ]
