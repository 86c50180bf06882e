# Signing the Windows programs. This folder holds:
#   set-up.sh             this file, sourced by packaging/package.sh (which defines
#                         refuse and resolve, and keeps $private, a mode-700 folder
#                         removed when the run ends): the settings checked, before any build;
#   check-signing-key.py  a token's key tried once, with its PIN, before the build;
#   sign-windows.sh       the signer: osslsigncode at SOURCE_DATE_EPOCH;
#   sign-staged.cmake     cpack's pre-build script that signs the zip's estrazia.exe
#                         (packaging/windows/pack.sh hands it to cpack).
# Checked by tests/packaging/signing_test.sh (a key in a file) and
# tests/packaging/token_signing_test.sh (keys on a software token).
# Signing, with a key either in a PKCS#12 file (SIGN_PKCS12) or on a token or
# HSM reached through its PKCS#11 library (SIGN_PKCS11_MODULE, SIGN_KEY as a
# pkcs11: URI, SIGN_CERT optional). estrazia.exe, the uninstaller and the setup
# are signed by packaging/signing/sign-windows.sh at SOURCE_DATE_EPOCH. The password or
# PIN comes from the file SIGN_PASSWORD_FILE, or from SIGN_PASSWORD through a
# private file removed when the run ends; it is never passed on a command line.
# A token's key is checked before the build, with the PIN's one try in the build.
# What is left exported: SIGN_PKCS12 or SIGN_KEY only when the programs are to be signed.
set_up_signing() {
    [ -z "${SIGN_PKCS12:-}" ] || [ -z "${SIGN_KEY:-}" ] ||
        refuse "SIGN_PKCS12 and SIGN_KEY both name a signing key: drop SIGN_PKCS12 to sign with the token's key, or SIGN_KEY to sign with the file"
    if [ -z "${SIGN_PKCS12:-}${SIGN_KEY:-}" ]; then
        for setting in SIGN_PKCS11_MODULE SIGN_CERT; do
            [ -z "${!setting:-}" ] || refuse "$setting is set but SIGN_KEY is not: name the token's key in SIGN_KEY, or drop $setting"
        done
        unset SIGN_PASSWORD SIGN_PKCS12 SIGN_KEY
        return 0
    fi
    private=$(mktemp -d)  # mode 700
    local pin_setting=SIGN_PASSWORD_FILE
    if [ -n "${SIGN_PASSWORD_FILE:-}" ]; then
        resolve SIGN_PASSWORD_FILE
    elif [ -n "${SIGN_PASSWORD+set}" ]; then
        pin_setting=SIGN_PASSWORD
        SIGN_PASSWORD_FILE=$private/password
        printf '%s' "$SIGN_PASSWORD" >"$SIGN_PASSWORD_FILE"
    fi
    unset SIGN_PASSWORD
    if [ -n "${SIGN_PKCS12:-}" ]; then
        [ -z "${SIGN_CERT:-}" ] || refuse "SIGN_CERT goes with SIGN_KEY; the PKCS#12 file SIGN_PKCS12 holds its own certificate: drop SIGN_CERT"
        resolve SIGN_PKCS12
        export SIGN_PKCS12
        echo "signing the Windows programs with $SIGN_PKCS12${SIGN_TIMESTAMP_URL:+, time-stamped by $SIGN_TIMESTAMP_URL}"
    else
        [ -n "${SIGN_PKCS11_MODULE:-}" ] || refuse "SIGN_PKCS11_MODULE: SIGN_KEY names a key on a token; give the token's PKCS#11 library too"
        resolve SIGN_PKCS11_MODULE
        [ -z "${SIGN_CERT:-}" ] || resolve SIGN_CERT
        [ -n "${SIGN_PASSWORD_FILE:-}" ] ||
            refuse "SIGN_PASSWORD_FILE: the token's PIN is needed, in the file SIGN_PASSWORD_FILE or in SIGN_PASSWORD"
        export SIGN_PKCS11_MODULE SIGN_KEY SIGN_CERT SIGN_PASSWORD_FILE
        SIGN_PIN_SETTING=$pin_setting /usr/bin/python3 packaging/signing/check-signing-key.py "$private" || exit 1
        # From here on every signature reads the PIN as it was just accepted, and the checked certificates.
        SIGN_PASSWORD_FILE=$private/pin
        export SIGN_CERTIFICATES=$private/certificates.pem
        echo "signing the Windows programs with $SIGN_KEY${SIGN_TIMESTAMP_URL:+, time-stamped by $SIGN_TIMESTAMP_URL}"
    fi
    export SIGN_PASSWORD_FILE SIGN_TIMESTAMP_URL
}
