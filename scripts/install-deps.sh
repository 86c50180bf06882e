#!/usr/bin/env bash
# Installs, from Debian's archive, whatever the named parts of the build lack.
# Usage: scripts/install-deps.sh [core] [windows] [linux] [fuzz] [bench] [package] [docs] [web] [screen-reader] [busy] [token] [icons]
set -euo pipefail

declare -A groups=(
    [core]="cmake make ninja-build g++ googletest locales"
    [windows]="g++-mingw-w64-x86-64-win32 wine wine64 xvfb xauth x11-utils python3"
    [linux]="qt6-base-dev libgl-dev xvfb xauth x11-utils xdotool python3 dbus-daemon at-spi2-core systemd weston xwayland qt6-wayland"
    [fuzz]="clang-14 libclang-rt-14-dev"
    [bench]="libbenchmark-dev python3 xdotool"
    [package]="dpkg-dev file nsis desktop-file-utils appstream lintian man-db unzip p7zip-full python3 python3-pil python3-yaml xvfb xauth xdotool wine wine64 osslsigncode openssl libengine-pkcs11-openssl python3-pykcs11 python3-cryptography icoutils python3-cairosvg"
    [docs]="imagemagick xdotool fonts-wine"
    [screen-reader]="orca speech-dispatcher speech-dispatcher-espeak-ng espeak-ng at-spi2-core gir1.2-atspi-2.0 python3-gi dbus-daemon dbus-x11 dconf-gsettings-backend xvfb x11-utils xdotool pulseaudio pulseaudio-utils metacity util-linux"
    [busy]="stress-ng"
    [token]="softhsm2 opensc opensc-pkcs11"
    [icons]="librsvg2-bin zopfli icoutils python3 python3-pil"
    [web]="emscripten esbuild nodejs chromium firefox-esr webkit2gtk-driver libwebkit2gtk-4.1-0 python3-gi gir1.2-webkit2-4.1 gir1.2-gtk-3.0 xvfb xauth openssl fonts-liberation2 zip python3-pil"
)

wanted=()
[ $# -gt 0 ] || set -- core windows linux
for group in "$@"; do
    for name in ${groups[$group]}; do wanted+=("$name"); done
done

sudo=""; [ "$(id -u)" -eq 0 ] || sudo="sudo"

# Packages whose version in Debian 12 itself is too old, with the version
# needed; they come from the same archive's backports. osslsigncode signs MSIX
# packages only from 2.6 on, and Debian 12 has 2.5.
declare -A from_backports=([osslsigncode]=2.6)

# installed NAME [VERSION]: whether the package is installed, at VERSION or later if given.
installed() {
    local want ok status version
    read -r want ok status version < <(dpkg-query -W -f='${Status} ${Version}\n' "$1" 2>/dev/null) || return 1
    [ "$want $ok $status" = "install ok installed" ] && { [ -z "${2:-}" ] || dpkg --compare-versions "$version" ge "$2"; }
}

missing=()
backported=()
for name in "${wanted[@]}"; do
    if [ -n "${from_backports[$name]:-}" ]; then
        installed "$name" "${from_backports[$name]}" || backported+=("$name")
    else
        installed "$name" || missing+=("$name")
    fi
done
# Debian packs npm apart from node; other builds of node bring their own.
if [[ " ${wanted[*]} " == *" nodejs "* ]] && ! command -v npm >/dev/null; then missing+=(npm); fi

# The backports of this Debian release, from the archive its own packages come from.
suite=$(. /etc/os-release && echo "$VERSION_CODENAME")-backports
if [ ${#backported[@]} -gt 0 ] && ! grep -rqsw -- "$suite" /etc/apt/sources.list /etc/apt/sources.list.d/; then
    sources=$(cat /etc/apt/sources.list.d/*.sources /etc/apt/sources.list 2>/dev/null || true)
    mirror=$(sed -nE 's/^URIs: *([^ ]+\/debian)\/?$/\1/p; s/^deb +(\[[^]]*\] +)?([^ ]+\/debian)\/? .*/\2/p' <<<"$sources" |
             head -n 1)
    # No Debian mirror to take it from: this script names none of its own.
    if [ -z "$mirror" ]; then
        echo "${backported[*]} must come from $suite, and apt's sources name no Debian mirror to add it from." >&2
        echo "Add the suite $suite of your Debian mirror to apt's sources, for instance in" \
             "/etc/apt/sources.list.d/$suite.sources:" >&2
        printf '  Types: deb\n  URIs: <your Debian mirror>/debian\n  Suites: %s\n  Components: main\n  Signed-By: /usr/share/keyrings/debian-archive-keyring.gpg\n' \
            "$suite" >&2
        echo "then run this again." >&2
        exit 1
    fi
    printf 'Types: deb\nURIs: %s\nSuites: %s\nComponents: main\nSigned-By: /usr/share/keyrings/debian-archive-keyring.gpg\n' \
        "$mirror" "$suite" | $sudo tee /etc/apt/sources.list.d/"$suite".sources >/dev/null
fi

if [ ${#missing[@]} -gt 0 ] || [ ${#backported[@]} -gt 0 ]; then
    echo "Installing: ${missing[*]}${backported[*]:+ ${backported[*]} (from $suite)}"
    $sudo apt-get update -qq
    [ ${#missing[@]} -eq 0 ] ||
        DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends "${missing[@]}"
    [ ${#backported[@]} -eq 0 ] ||
        DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends -t "$suite" "${backported[@]}"
fi

# The tests run the program under locales whose numbers have a decimal comma.
if [[ " ${wanted[*]} " == *" locales "* ]]; then
    for locale in it_IT de_DE; do
        locale -a 2>/dev/null | grep -qx "$locale.utf8" || $sudo localedef -i "$locale" -f UTF-8 "$locale.UTF-8"
    done
fi
