#!/usr/bin/env bash
# Signs Windows programs in place with osslsigncode (Authenticode, SHA-256), as
# package.sh sets it up when a certificate is given:
#   SIGN_PKCS12         the PKCS#12 file holding the certificate and its private key;
#   SIGN_PASSWORD_FILE  a file holding its password, if it has one (osslsigncode
#                       reads it there, so it never shows on a command line);
#   SIGN_TIMESTAMP_URL  an RFC 3161 time-stamp server, if wanted (the bytes then vary);
#   SOURCE_DATE_EPOCH   the signing time, so that one commit signs to the same bytes.
# package.sh signs estrazia.exe through cmake/sign-staged.cmake; makensis signs
# the uninstaller and the setup through packaging/estrazia.nsi.
# Usage: sign-windows.sh FILE...
set -euo pipefail

: "${SIGN_PKCS12:?sign-windows.sh needs SIGN_PKCS12}" "${SOURCE_DATE_EPOCH:?sign-windows.sh needs SOURCE_DATE_EPOCH}"
options=(-pkcs12 "$SIGN_PKCS12" -h sha256 -n Estrazia -time "$SOURCE_DATE_EPOCH")
[ -z "${SIGN_PASSWORD_FILE:-}" ] || options+=(-readpass "$SIGN_PASSWORD_FILE")
[ -z "${SIGN_TIMESTAMP_URL:-}" ] || options+=(-ts "$SIGN_TIMESTAMP_URL")

for file in "$@"; do
    signed="$file.signed"
    rm -f "$signed"
    if ! osslsigncode sign "${options[@]}" -in "$file" -out "$signed" >/dev/null; then
        rm -f "$signed"
        echo "sign-windows.sh: could not sign $file with $SIGN_PKCS12 (is the password right?)" >&2
        exit 1
    fi
    # The signed file takes the place and the mode of the unsigned one.
    chmod --reference="$file" "$signed"
    mv -f "$signed" "$file"
done
