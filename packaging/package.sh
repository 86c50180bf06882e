#!/usr/bin/env bash
# Builds the three programs and packs them into dist/, one format after another,
# each by the pack.sh in its own folder, which lists what that folder holds:
#   packaging/windows/  estrazia-VERSION-windows-x64.zip  (estrazia.exe, xico.ico, LEGGIMI.txt)
#                       estrazia-VERSION-setup.exe        (the same three files, installed by an Italian setup)
#   packaging/msix/     estrazia-VERSION-x64.msix         (the same program and icon, for the Microsoft Store; unsigned)
#   packaging/winget/   winget/                           (the setup's manifests for winget's community repository)
#   packaging/debian/   estrazia_VERSION_amd64.deb        (the Linux program, its icons, desktop entry, manual page, copyright and changelog)
#   packaging/web/      estrazia-VERSION-web.zip          (the browser build's site, ready for any static host)
#                       SHA256SUMS                        (of the five packages above)
# VERSION is the one in the top CMakeLists.txt; packaging/names.sh names the
# files. Every time stamp in them is the last commit's, so the same commit always
# packs to the same bytes. Before packing, checks that the three builds carry one
# profile and one donation address; after, checks what was packed
# (tests/packaging/check-packages.sh), unless --no-check is given. dist/ is kept
# only when every one of these checks passed.
# All three programs open the address DONATION_URL names (from the environment;
# the example one without it), and every package names the publisher PUBLISHER's
# profile gives (placeholders without one).
# With SIGN_PKCS12=certificate.p12, or SIGN_PKCS11_MODULE and SIGN_KEY for a key
# on a token, the Windows programs are signed: see packaging/signing/set-up.sh.
# Usage: [PUBLISHER=profile.cmake] [DONATION_URL=https://...] packaging/package.sh [--no-check]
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

# A run that stops before everything is packed and checked leaves no dist/ at
# all: never an unsigned program, or a SHA256SUMS that lists one, where signed
# ones were asked for, nor packages that failed a check.
rm -rf dist
checked=""
private=""  # the PIN or password copies, removed however the run ends
clean_up() {
    [ -z "$private" ] || rm -rf "$private"
    [ -n "$checked" ] || rm -rf dist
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

source packaging/signing/set-up.sh
set_up_signing

# The profile's fields, as CMake reads cmake/publisher.cmake: without them the
# builds could not be compared below.
fields=$(cmake -DNAMES=ON -P cmake/profile_fields.cmake) || fields=""
[ -n "$fields" ] || refuse "no profile fields read from ESTRAZIA_PROFILE_KEYS in cmake/publisher.cmake"

make --no-print-directory windows linux web-site >/dev/null

# The publisher's profile and the address "Dona" opens, as the three builds
# were configured: the same in each, and the address inside each program.
cached() { sed -n "s/^$2:STRING=//p" "build/$1/CMakeCache.txt"; }
for field in $fields; do
    for build in windows web; do
        [ "$(cached $build $field)" = "$(cached linux $field)" ] ||
            refuse "$field: build/$build has \"$(cached $build $field)\", build/linux \"$(cached linux $field)\""
    done
done
donation=$(cached linux ESTRAZIA_DONATION_URL)
for program in build/windows/estrazia.exe build/linux/estrazia build/web/site/estrazia.wasm; do
    grep -qF -- "$donation" "$program" || refuse "ESTRAZIA_DONATION_URL: $program does not hold $donation"
done

version=$(sed -n 's/^project(estrazia VERSION \([0-9.]*\).*/\1/p' CMakeLists.txt)
source packaging/names.sh
mkdir -p dist

# Each format in turn; the MSIX and winget's manifests take what the Windows one made.
for format in windows msix winget debian web; do
    packaging/$format/pack.sh "$version" dist
done

(cd dist && sha256sum "$zip_file" "$setup_file" "$msix_file" "$deb_file" "$web_file" >SHA256SUMS)
echo "packed: $(cd dist && echo *)  (time stamps: $(date -u -d "@$SOURCE_DATE_EPOCH" '+%F %T') UTC)"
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
    tests/packaging/check-packages.sh "dist/$zip_file" "dist/$setup_file" "dist/$msix_file" "dist/$deb_file" "dist/$web_file"
checked=yes
