#!/usr/bin/env bash
# Signs Windows programs in place with osslsigncode (Authenticode, SHA-256), as
# package.sh sets it up when a signing key is given, with either
#   SIGN_PKCS12         the PKCS#12 file holding the certificate and its private key, or
#   SIGN_PKCS11_MODULE  a token's PKCS#11 library,
#   SIGN_KEY            the key on it, as a pkcs11: URI, and
#   SIGN_CERTIFICATES   the signing certificate and its intermediates, as
#                       check-signing-key.py wrote them once it had checked the key;
# and
#   SIGN_PASSWORD_FILE  a file holding the password or PIN, if there is one
#                       (osslsigncode reads it there, so it never shows on a command line);
#   SIGN_INFO_URL       the signature's "more information" link, if any;
#   SIGN_TIMESTAMP_URL  an RFC 3161 time-stamp server, if wanted (the bytes then vary);
#   SOURCE_DATE_EPOCH   the signing time, so that one commit signs to the same bytes.
# package.sh signs estrazia.exe through sign-staged.cmake, beside this script;
# makensis signs the uninstaller and the setup through packaging/windows/estrazia.nsi. An MSIX package
# signs the same way, for a publisher who hands it out outside the Store.
# Usage: sign-windows.sh FILE...
set -euo pipefail

: "${SOURCE_DATE_EPOCH:?sign-windows.sh needs SOURCE_DATE_EPOCH}"
options=(-h sha256 -n Estrazia -time "$SOURCE_DATE_EPOCH")
if [ -n "${SIGN_KEY:-}" ]; then
    # Only a key package.sh has checked: a wrong PIN must never get here.
    : "${SIGN_PKCS11_MODULE:?sign-windows.sh needs SIGN_PKCS11_MODULE with SIGN_KEY}" \
      "${SIGN_CERTIFICATES:?sign-windows.sh signs with a token only after package.sh has checked its key}"
    options+=(-pkcs11module "$SIGN_PKCS11_MODULE" -key "$SIGN_KEY" -certs "$SIGN_CERTIFICATES")
    what="the key $SIGN_KEY"
else
    : "${SIGN_PKCS12:?sign-windows.sh needs SIGN_PKCS12 or SIGN_KEY}"
    options+=(-pkcs12 "$SIGN_PKCS12")
    what="$SIGN_PKCS12 (is the password right?)"
fi
[ -z "${SIGN_PASSWORD_FILE:-}" ] || options+=(-readpass "$SIGN_PASSWORD_FILE")
[ -z "${SIGN_INFO_URL:-}" ] || options+=(-i "$SIGN_INFO_URL")
[ -z "${SIGN_TIMESTAMP_URL:-}" ] || options+=(-ts "$SIGN_TIMESTAMP_URL")

# osslsigncode signs MSIX packages from 2.6 on; an older one would only say it cannot sign.
for file in "$@"; do
    [[ "$file" == *.msix ]] || continue
    version=$(osslsigncode --version 2>/dev/null | sed -n '1s/^osslsigncode \([0-9.]*\).*/\1/p')
    if ! dpkg --compare-versions "${version:-0}" ge 2.6; then
        echo "sign-windows.sh: osslsigncode ${version:-?} cannot sign the MSIX package $file; 2.6 or later can" \
             "(on Debian 12 from bookworm-backports, which scripts/install-deps.sh package installs)" >&2
        exit 1
    fi
    break
done

for file in "$@"; do
    signed="$file.signed"
    rm -f "$signed"
    if ! osslsigncode sign "${options[@]}" -in "$file" -out "$signed" >/dev/null; then
        rm -f "$signed"
        echo "sign-windows.sh: could not sign $file with $what" >&2
        exit 1
    fi
    # The signed file takes the place and the mode of the unsigned one.
    chmod --reference="$file" "$signed"
    mv -f "$signed" "$file"
done
