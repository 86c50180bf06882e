#!/usr/bin/env bash
# Installs, from Debian's archive, whatever the named parts of the build lack.
# Usage: scripts/install-deps.sh [core] [windows] [linux] [fuzz] [bench] [package] [docs] [web] [screen-reader] [busy] [token]
set -euo pipefail

declare -A groups=(
    [core]="cmake make ninja-build g++ googletest locales"
    [windows]="g++-mingw-w64-x86-64-win32 wine wine64 xvfb xauth x11-utils python3"
    [linux]="qt6-base-dev libgl-dev xvfb xauth x11-utils xdotool python3 dbus-daemon at-spi2-core systemd weston xwayland qt6-wayland"
    [fuzz]="clang-14 libclang-rt-14-dev"
    [bench]="libbenchmark-dev python3 xdotool"
    [package]="dpkg-dev file nsis desktop-file-utils appstream lintian man-db unzip p7zip-full python3 python3-pil python3-yaml xvfb xauth xdotool wine wine64 osslsigncode openssl libengine-pkcs11-openssl python3-pykcs11 python3-cryptography"
    [docs]="imagemagick xdotool"
    [screen-reader]="orca speech-dispatcher speech-dispatcher-espeak-ng espeak-ng at-spi2-core gir1.2-atspi-2.0 python3-gi dbus-daemon dbus-x11 dconf-gsettings-backend xvfb x11-utils xdotool pulseaudio pulseaudio-utils metacity util-linux"
    [busy]="stress-ng"
    [token]="softhsm2 opensc opensc-pkcs11"
    [web]="emscripten nodejs chromium firefox-esr webkit2gtk-driver libwebkit2gtk-4.1-0 python3-gi gir1.2-webkit2-4.1 gir1.2-gtk-3.0 xvfb xauth openssl fonts-liberation2 zip python3-pil"
)

wanted=()
[ $# -gt 0 ] || set -- core windows linux
for group in "$@"; do
    for name in ${groups[$group]}; do wanted+=("$name"); done
done

sudo=""; [ "$(id -u)" -eq 0 ] || sudo="sudo"

missing=()
for name in "${wanted[@]}"; do
    dpkg-query -W -f='${Status}' "$name" 2>/dev/null | grep -q 'install ok installed' || missing+=("$name")
done
# Debian packs npm apart from node; other builds of node bring their own.
if [[ " ${wanted[*]} " == *" nodejs "* ]] && ! command -v npm >/dev/null; then missing+=(npm); fi
if [ ${#missing[@]} -gt 0 ]; then
    echo "Installing: ${missing[*]}"
    $sudo apt-get update -qq
    DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi

# The tests run the program under locales whose numbers have a decimal comma.
if [[ " ${wanted[*]} " == *" locales "* ]]; then
    for locale in it_IT de_DE; do
        locale -a 2>/dev/null | grep -qx "$locale.utf8" || $sudo localedef -i "$locale" -f UTF-8 "$locale.UTF-8"
    done
fi
