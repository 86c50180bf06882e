#!/usr/bin/env bash
# A throwaway certificate authority and a code-signing certificate it issued,
# made afresh for a test and valid from 2000 to 2099, so that any commit time
# lies within them. Writes into DIR:
#   ca.pem            the authority's certificate, to verify signatures with;
#   signer.p12        the signing certificate and its RSA key, protected by the password;
#   password          that password, random, mode 600;
#   signer-open.p12   the same certificate and key with no password at all;
#   tsa.pem, tsa.key  a time-stamping certificate it issued, and its key, for an
#                     RFC 3161 server run with `openssl ts -reply -config openssl.cnf`.
# Usage: test_certificate.sh DIR
set -euo pipefail
dir=$1
mkdir -p "$dir"
cd "$dir"
umask 077

cat >openssl.cnf <<'EOF'
[ca]
default_ca = test_ca
[test_ca]
database = index.txt
serial = serial
new_certs_dir = .
default_md = sha256
policy = any_name
unique_subject = no
[any_name]
commonName = supplied
organizationName = optional
[req]
distinguished_name = name
prompt = no
[name]
commonName = unused
[authority]
basicConstraints = critical, CA:true
keyUsage = critical, keyCertSign, cRLSign
subjectKeyIdentifier = hash
[signer]
basicConstraints = critical, CA:false
keyUsage = critical, digitalSignature
extendedKeyUsage = codeSigning
subjectKeyIdentifier = hash
authorityKeyIdentifier = keyid
[timestamper]
basicConstraints = critical, CA:false
keyUsage = critical, digitalSignature
extendedKeyUsage = critical, timeStamping
subjectKeyIdentifier = hash
authorityKeyIdentifier = keyid
[tsa]
default_tsa = test_tsa
[test_tsa]
serial = tsa-serial
signer_cert = tsa.pem
signer_key = tsa.key
certs = tsa.pem
default_policy = 1.2.3.4.1
digests = sha256
accuracy = secs:1
ess_cert_id_alg = sha256
signer_digest = sha256
EOF
: >index.txt
echo 01 >serial
echo 01 >tsa-serial
dates=(-startdate 20000101000000Z -enddate 20991231235959Z)
quiet() { "$@" >/dev/null 2>&1 || { echo "test_certificate.sh: $1 $2 failed" >&2; "$@"; exit 1; }; }

quiet openssl req -new -newkey rsa:2048 -nodes -keyout ca.key -out ca.csr -config openssl.cnf \
    -subj "/O=Estrazia test/CN=Estrazia test authority"
quiet openssl ca -batch -config openssl.cnf -selfsign -keyfile ca.key -in ca.csr -out ca.pem \
    -extensions authority "${dates[@]}"
quiet openssl req -new -newkey rsa:2048 -nodes -keyout signer.key -out signer.csr -config openssl.cnf \
    -subj "/O=Estrazia test/CN=Estrazia test publisher"
quiet openssl ca -batch -config openssl.cnf -cert ca.pem -keyfile ca.key -in signer.csr -out signer.pem \
    -extensions signer "${dates[@]}"
quiet openssl req -new -newkey rsa:2048 -nodes -keyout tsa.key -out tsa.csr -config openssl.cnf \
    -subj "/O=Estrazia test/CN=Estrazia test time stamps"
quiet openssl ca -batch -config openssl.cnf -cert ca.pem -keyfile ca.key -in tsa.csr -out tsa.pem \
    -extensions timestamper "${dates[@]}"

openssl rand -hex 16 >password
quiet openssl pkcs12 -export -inkey signer.key -in signer.pem -certfile ca.pem -name "Estrazia test publisher" \
    -passout file:password -out signer.p12
quiet openssl pkcs12 -export -inkey signer.key -in signer.pem -certfile ca.pem -name "Estrazia test publisher" \
    -keypbe NONE -certpbe NONE -nomac -passout pass: -out signer-open.p12
rm -f ca.key signer.key ./*.csr
chmod 644 ca.pem
