#!/usr/bin/env bash
# Signed Windows packages, with a throwaway certificate authority made here
# (tests/packaging/test_certificate.sh). Packs three times over the builds
# already made (packaging/package.sh --no-check): signed with the password in
# SIGN_PASSWORD, signed with it in SIGN_PASSWORD_FILE, and unsigned. Then:
#  - osslsigncode verifies, against that authority, estrazia.exe in the zip, the
#    setup and the uninstaller the setup installs; one changed byte in any of
#    them fails the verification;
#  - the two signed builds are the same byte for byte, and SHA256SUMS lists the signed files;
#  - the password shows neither on osslsigncode's command line nor in the build's
#    output, and no copy of it is left behind;
#  - a certificate without a password signs too; SIGN_TIMESTAMP_URL adds a time
#    stamp, here from a local server of the test's own;
#  - the signed setup installs, starts, upgrades and uninstalls under Wine in a
#    fresh prefix (tests/packaging/setup_test.py);
#  - the unsigned build carries no signature in any of the three programs.
# dist/ is put back as it was. Needs Wine; starts its own Xvfb.
# Usage: tests/packaging/signing_test.sh
set -euo pipefail
cd "$(dirname "$0")/../.."

source tests/packaging/signing_helpers.sh
stamper=""
clean_up_test() { [ -z "$stamper" ] || kill "$stamper" 2>/dev/null || true; }

tests/packaging/test_certificate.sh "$work/certificate"
ca="$work/certificate/ca.pem"
password=$(cat "$work/certificate/password")

started=$SECONDS
pack signed SIGN_PKCS12="$work/certificate/signer.p12" SIGN_PASSWORD="$password"
pack signed-again SIGN_PKCS12="$work/certificate/signer.p12" SIGN_PASSWORD_FILE="$work/certificate/password"
pack unsigned
echo "packed three times in $((SECONDS - started)) s"

for build in signed unsigned; do unpack_program "$build"; done

verifies() { osslsigncode verify -CAfile "$ca" -in "$1" >"$work/verify.log" 2>&1; }
# The size of the PE file's certificate table (its security directory): 0 when it is not signed.
certificate_table() {
    python3 - "$1" <<'PY'
import struct, sys
data = open(sys.argv[1], "rb").read()
header = struct.unpack_from("<I", data, 0x3C)[0]
magic = struct.unpack_from("<H", data, header + 24)[0]
directories = header + 24 + (112 if magic == 0x20B else 96)
print(struct.unpack_from("<I", data, directories + 4 * 8 + 4)[0])
PY
}
changed_byte_fails() {
    local copy
    copy="$work/changed-$(basename "$1")"
    python3 - "$1" "$copy" <<'PY'
import sys
data = bytearray(open(sys.argv[1], "rb").read())
data[len(data) // 2] ^= 0x01
open(sys.argv[2], "wb").write(data)
PY
    ! verifies "$copy"
}

# The uninstallers, as each setup installs them, taken from a fresh Wine prefix;
# there the signed setup first goes through the whole check of the package.
use_wine
setup_works signed
for build in signed unsigned; do take_uninstaller "$build"; done
wineserver -k 2>/dev/null || true

for program in "$work/signed-zip/estrazia.exe" "$work/signed/$setup_name" "$work/signed-uninstaller.exe"; do
    [ -f "$program" ] || continue
    what=${program#"$work/"}
    if verifies "$program"; then
        pass "osslsigncode verifies $what against the test authority"
    else
        cat "$work/verify.log"
        fail "$what does not verify"
    fi
    if changed_byte_fails "$program"; then
        pass "$what with one byte changed fails the verification"
    else
        fail "$what with one byte changed still verifies"
    fi
done

if diff -r "$work/signed" "$work/signed-again" >/dev/null; then
    pass "two signed builds are the same byte for byte ($(cd "$work/signed" && echo *))"
else
    fail "two signed builds differ: $(diff -rq "$work/signed" "$work/signed-again" | tr '\n' ' ')"
fi
if (cd "$work/signed" && sha256sum --check --quiet SHA256SUMS) &&
        ! cmp -s "$work/signed/SHA256SUMS" "$work/unsigned/SHA256SUMS"; then
    pass "SHA256SUMS lists the signed files"
else
    fail "SHA256SUMS does not list the signed files"
fi

if grep -qF -- "$password" "$work/osslsigncode-command-lines" "$work"/signed*.log; then
    fail "the password shows on osslsigncode's command line or in the build's output"
elif ! grep -q -- "-readpass" "$work/osslsigncode-command-lines"; then
    fail "osslsigncode was not given the password to read from a file"
elif [ "$(grep -c . "$work/osslsigncode-command-lines")" != 6 ]; then
    fail "osslsigncode signed $(grep -c . "$work/osslsigncode-command-lines") times, not 3 programs in each of 2 builds"
else
    pass "osslsigncode signed 3 programs a build and read the password from a file, never from its command line"
fi
if grep -rqF -- "$password" "$work/signed.tmp" "$work/signed-again.tmp"; then
    fail "a copy of the password was left in the build's temporary folder"
else
    pass "no copy of the password was left behind"
fi

cp "$work/unsigned-zip/estrazia.exe" "$work/open.exe"
if SIGN_PKCS12="$work/certificate/signer-open.p12" SOURCE_DATE_EPOCH=0 packaging/signing/sign-windows.sh "$work/open.exe" &&
        verifies "$work/open.exe"; then
    pass "a certificate without a password signs too"
else
    fail "a certificate without a password did not sign"
fi

# An RFC 3161 time-stamp server on 127.0.0.1: openssl ts answers each request.
(cd "$work/certificate" && exec python3 - "$work/stamper-port" <<'PY') &
import http.server, os, subprocess, sys
class Stamper(http.server.BaseHTTPRequestHandler):
    def do_POST(self):
        with open("query.tsq", "wb") as query:
            query.write(self.rfile.read(int(self.headers["Content-Length"])))
        subprocess.run(["openssl", "ts", "-reply", "-config", "openssl.cnf", "-queryfile", "query.tsq",
                        "-out", "reply.tsr"], check=True, capture_output=True)
        with open("reply.tsr", "rb") as answer:
            reply = answer.read()
        self.send_response(200)
        self.send_header("Content-Type", "application/timestamp-reply")
        self.send_header("Content-Length", str(len(reply)))
        self.end_headers()
        self.wfile.write(reply)
    def log_message(self, *arguments):
        pass
server = http.server.HTTPServer(("127.0.0.1", 0), Stamper)
with open(sys.argv[1] + ".new", "w") as port:
    port.write(str(server.server_port))
os.rename(sys.argv[1] + ".new", sys.argv[1])
server.serve_forever()
PY
stamper=$!
for _ in $(seq 100); do [ -s "$work/stamper-port" ] && break; sleep 0.1; done
cp "$work/unsigned-zip/estrazia.exe" "$work/stamped.exe"
if SIGN_PKCS12="$work/certificate/signer.p12" SIGN_PASSWORD_FILE="$work/certificate/password" \
        SIGN_TIMESTAMP_URL="http://127.0.0.1:$(cat "$work/stamper-port")/" SOURCE_DATE_EPOCH=0 \
        packaging/signing/sign-windows.sh "$work/stamped.exe" &&
        osslsigncode verify -CAfile "$ca" -TSA-CAfile "$ca" -in "$work/stamped.exe" >"$work/verify.log" 2>&1 &&
        grep -q "Timestamp Server Signature verification: ok" "$work/verify.log"; then
    pass "SIGN_TIMESTAMP_URL adds a time stamp that verifies"
else
    cat "$work/verify.log"
    fail "SIGN_TIMESTAMP_URL did not add a time stamp that verifies"
fi

for program in "$work/unsigned-zip/estrazia.exe" "$work/unsigned/$setup_name" "$work/unsigned-uninstaller.exe"; do
    [ -f "$program" ] || continue
    what=${program#"$work/"}
    if [ "$(certificate_table "$program")" = 0 ]; then
        pass "$what carries no signature"
    else
        fail "$what carries a signature"
    fi
done

echo "signing: $failures failed"
[ "$failures" -eq 0 ]
