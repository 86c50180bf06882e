#!/usr/bin/env bash
# Builds both programs and packs them into dist/:
#   estrazia-VERSION-windows-x64.zip  (estrazia.exe, xico.ico, LEGGIMI.txt)
#   estrazia-VERSION-setup.exe        (the same three files, installed by an Italian setup)
#   estrazia-VERSION-x64.msix         (the same program and icon, for the Microsoft Store; unsigned)
#   winget/                           (the setup's manifests for winget's community repository)
#   estrazia_VERSION_amd64.deb        (the Linux program, its icons, desktop entry, manual page, copyright and changelog)
#   estrazia-VERSION-web.zip          (the browser build's site, ready for any static host)
#   SHA256SUMS                        (of the five packages above)
# VERSION is the one in the top CMakeLists.txt. Every time stamp in them is the
# last commit's, so the same commit always packs to the same bytes. Then checks
# what was packed, unless --no-check is given. All three programs open the
# address DONATION_URL names (from the environment; the example one without it),
# and every package names the publisher PUBLISHER's profile gives (placeholders without one).
# With SIGN_PKCS12=certificate.p12, or SIGN_PKCS11_MODULE and SIGN_KEY for a key
# on a token, the Windows programs are signed: see set_up_signing.
# Usage: [PUBLISHER=profile.cmake] [DONATION_URL=https://...] package.sh [--no-check]
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/install-deps.sh core windows linux package web
# The profile as named where package.sh was started; the builds take it from the environment.
if [ -n "${PUBLISHER:-}" ]; then
    PUBLISHER=$(cd "$OLDPWD" && realpath -e "$PUBLISHER") || { echo "no publisher profile $PUBLISHER" >&2; exit 1; }
    export PUBLISHER
fi

# Outside a git checkout (an unpacked source archive) the version file's own time stands in.
SOURCE_DATE_EPOCH=${SOURCE_DATE_EPOCH:-$(git log -1 --format=%ct 2>/dev/null || stat -c %Y CMakeLists.txt)}
export SOURCE_DATE_EPOCH
# Zip entries hold local time, and file modes follow the umask: both fixed here.
export TZ=UTC LC_ALL=C
umask 022

# A run that stops before everything is packed leaves no dist/ at all: never an
# unsigned program, or a SHA256SUMS that lists one, where signed ones were asked for.
rm -rf dist
packed=""
private=""  # the PIN or password copies, removed however the run ends
clean_up() {
    local status=$?
    [ -z "$private" ] || rm -rf "$private"
    [ "$status" -eq 0 ] || [ -n "$packed" ] || rm -rf dist
}
trap clean_up EXIT
trap 'exit 130' INT
trap 'exit 143' TERM
refuse() { echo "$*" >&2; exit 1; }  # one line, the setting it names first
# resolve SETTING: its file's absolute path, named as from where package.sh was started.
resolve() {
    local path
    path=$(cd "$OLDPWD" && realpath -e "${!1}") || refuse "$1: no file ${!1}"
    printf -v "$1" '%s' "$path"
}

# Signing, with a key either in a PKCS#12 file (SIGN_PKCS12) or on a token or
# HSM reached through its PKCS#11 library (SIGN_PKCS11_MODULE, SIGN_KEY as a
# pkcs11: URI, SIGN_CERT optional). estrazia.exe, the uninstaller and the setup
# are signed by scripts/sign-windows.sh at SOURCE_DATE_EPOCH. The password or
# PIN comes from the file SIGN_PASSWORD_FILE, or from SIGN_PASSWORD through a
# private file removed when the run ends; it is never passed on a command line.
# A token's key is checked before the build, with the PIN's one try in the build.
cpack_signing=()
nsis_signing=()
set_up_signing() {
    [ -z "${SIGN_PKCS12:-}" ] || [ -z "${SIGN_KEY:-}" ] ||
        refuse "SIGN_PKCS12 and SIGN_KEY both name a signing key: drop SIGN_PKCS12 to sign with the token's key, or SIGN_KEY to sign with the file"
    if [ -z "${SIGN_PKCS12:-}${SIGN_KEY:-}" ]; then
        for setting in SIGN_PKCS11_MODULE SIGN_CERT; do
            [ -z "${!setting:-}" ] || refuse "$setting is set but SIGN_KEY is not: name the token's key in SIGN_KEY, or drop $setting"
        done
        unset SIGN_PASSWORD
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
        SIGN_PIN_SETTING=$pin_setting /usr/bin/python3 scripts/check-signing-key.py "$private" || exit 1
        # From here on every signature reads the PIN as it was just accepted, and the checked certificates.
        SIGN_PASSWORD_FILE=$private/pin
        export SIGN_CERTIFICATES=$private/certificates.pem
        echo "signing the Windows programs with $SIGN_KEY${SIGN_TIMESTAMP_URL:+, time-stamped by $SIGN_TIMESTAMP_URL}"
    fi
    export SIGN_PASSWORD_FILE SIGN_TIMESTAMP_URL
    cpack_signing=(-D "CPACK_PRE_BUILD_SCRIPTS=$PWD/cmake/sign-staged.cmake")
    nsis_signing=("-DSIGN=$PWD/scripts/sign-windows.sh")
}
set_up_signing

make --no-print-directory windows linux web-site >/dev/null

cached() { sed -n "s/^$2:STRING=//p" "build/$1/CMakeCache.txt"; }
version=$(sed -n 's/^project(estrazia VERSION \([0-9.]*\).*/\1/p' CMakeLists.txt)
zip_file=estrazia-$version-windows-x64.zip
setup_file=estrazia-$version-setup.exe
deb_file=estrazia_${version}_amd64.deb
web_file=estrazia-$version-web.zip
msix_file=estrazia-$version-x64.msix
mkdir -p dist

# The Windows program states its version in its resources: it must be this one.
python3 - build/windows/estrazia.exe "$version" <<'PY'
import struct, sys
data = open(sys.argv[1], "rb").read()
at = data.find(struct.pack("<I", 0xFEEF04BD))  # VS_FIXEDFILEINFO's signature
if at < 0:
    sys.exit("estrazia.exe has no version resource")
ms, ls = struct.unpack_from("<II", data, at + 8)
shown = "%d.%d.%d" % (ms >> 16, ms & 0xFFFF, ls >> 16)
if shown != sys.argv[2]:
    sys.exit("estrazia.exe says version %s, the project is %s" % (shown, sys.argv[2]))
PY

# The signature's "more information" link: the publisher's homepage, as the Windows build has it.
SIGN_INFO_URL=$(cached windows ESTRAZIA_HOMEPAGE_URL)
export SIGN_INFO_URL
(cd build/windows && cpack -G ZIP -B package "${cpack_signing[@]}" >/dev/null)
cp "build/windows/package/$zip_file" dist/

# The setup installs exactly the files of the archive.
stage=build/windows/setup-files
rm -rf "$stage"
unzip -q -d "$stage" "dist/$zip_file"
makensis -V2 -INPUTCHARSET UTF8 -DVERSION="$version" -DSTAGE="$PWD/$stage" -DOUTFILE="$PWD/dist/$setup_file" \
    -DPUBLISHER="$PWD/build/windows/publisher.nsh" "${nsis_signing[@]}" packaging/estrazia.nsi

# The Store's package: the zip's program and icon, the logos, each drawn at
# its size (assets/make_icons.py), and the manifest the Windows build wrote
# with the profile's identity.
msix_stage=build/windows/msix-files
rm -rf "$msix_stage"
mkdir -p "$msix_stage/Assets"
cp "$stage/estrazia.exe" "$stage/xico.ico" build/windows/AppxManifest.xml "$msix_stage/"
for logo in Square44x44Logo=44 Square150x150Logo=150 StoreLogo=50; do
    cp "assets/icons/${logo#*=}.png" "$msix_stage/Assets/${logo%=*}.png"
done
python3 scripts/pack-msix.py "$msix_stage" "dist/$msix_file"
# winget's manifests for this setup, to be copied into its community repository.
python3 scripts/winget-manifests.py build/windows/CMakeCache.txt "dist/$setup_file" "$version" dist/winget

cmake --build build/linux --target estrazia >/dev/null
(cd build/linux && cpack -G DEB -B package >/dev/null)
cp "build/linux/package/$deb_file" dist/

# The site's files at the top of the archive, in name order, stamped with the commit's time.
python3 - build/web/site "dist/$web_file" <<'PY'
import os, sys, time, zipfile
site, target = sys.argv[1:]
stamp = time.gmtime(max(int(os.environ["SOURCE_DATE_EPOCH"]), 315532800))[:6]
with zipfile.ZipFile(target, "w", zipfile.ZIP_DEFLATED) as archive:
    for name in sorted(os.listdir(site)):
        entry = zipfile.ZipInfo(name, stamp)
        entry.external_attr = 0o644 << 16
        entry.compress_type = zipfile.ZIP_DEFLATED
        with open(os.path.join(site, name), "rb") as source:
            archive.writestr(entry, source.read())
PY

(cd dist && sha256sum "$zip_file" "$setup_file" "$msix_file" "$deb_file" "$web_file" >SHA256SUMS)
packed=yes
echo "packed: $(cd dist && echo *)  (time stamps: $(date -u -d "@$SOURCE_DATE_EPOCH" '+%F %T') UTC)"

# The publisher's profile and the address "Dona" opens, as the three builds
# were configured: the same in each, and the address inside each program.
for field in $(cmake -P cmake/profile_fields.cmake | sed -n 's/^-- \(ESTRAZIA_[A-Z_]*\)=.*/\1/p'); do
    for build in windows web; do
        [ "$(cached $build $field)" = "$(cached linux $field)" ] ||
            { echo "build/$build has $field=$(cached $build $field), build/linux $(cached linux $field)"; exit 1; }
    done
done
donation=$(cached linux ESTRAZIA_DONATION_URL)
for program in build/windows/estrazia.exe build/linux/estrazia build/web/site/estrazia.wasm; do
    grep -qF -- "$donation" "$program" || { echo "$program does not hold the donation address $donation"; exit 1; }
done
example=$(sed -n 's/^set(ESTRAZIA_EXAMPLE_DONATION_URL "\(.*\)")$/\1/p' cmake/donation_url.cmake)
if [ "$donation" = "$example" ]; then
    echo "WARNING: the packages carry the example donation address $donation; for the real page: make package DONATION_URL=https://..."
else
    echo "donation address: $donation"
fi
publisher="$(cached linux ESTRAZIA_PUBLISHER_NAME) <$(cached linux ESTRAZIA_PUBLISHER_EMAIL)>, $(cached linux ESTRAZIA_APP_ID)"
if [[ "$publisher" == *example.org* || "$publisher" == *org.example* ]]; then
    echo "WARNING: the packages name the placeholder publisher $publisher; for your own: make package PUBLISHER=profile.cmake"
else
    echo "publisher: $publisher"
fi
[ -n "$(cached linux ESTRAZIA_SCREENSHOT_URL)" ] ||
    echo "note: the .deb's software-centre entry has no screenshot: ESTRAZIA_SCREENSHOT_URL in the profile gives one"

[ "${1:-}" = --no-check ] ||
    scripts/check-packages.sh "dist/$zip_file" "dist/$setup_file" "dist/$msix_file" "dist/$deb_file" "dist/$web_file"
