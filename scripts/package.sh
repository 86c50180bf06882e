#!/usr/bin/env bash
# Builds both programs and packs them into dist/:
#   estrazia-VERSION-windows-x64.zip  (estrazia.exe, xico.ico, LEGGIMI.txt)
#   estrazia_VERSION_amd64.deb        (the Linux program, its icons and desktop entry)
# VERSION is the one in the top CMakeLists.txt; then checks what was packed.
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/install-deps.sh core windows linux package
make --no-print-directory windows linux >/dev/null

version=$(sed -n 's/^project(estrazia VERSION \([0-9.]*\).*/\1/p' CMakeLists.txt)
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

(cd build/windows && cpack -G ZIP -B package >/dev/null)
cp "build/windows/package/estrazia-$version-windows-x64.zip" dist/
cmake --build build/linux --target estrazia >/dev/null
(cd build/linux && cpack -G DEB -B package >/dev/null)
cp "build/linux/package/estrazia_${version}_amd64.deb" dist/

scripts/check-packages.sh "dist/estrazia-$version-windows-x64.zip" "dist/estrazia_${version}_amd64.deb"
