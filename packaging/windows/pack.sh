#!/usr/bin/env bash
# The Windows zip and setup, from the Windows build (make windows):
#   estrazia-VERSION-windows-x64.zip  estrazia.exe, xico.ico and LEGGIMI.txt, by cpack;
#   estrazia-VERSION-setup.exe        the same three files, installed by an Italian setup.
# This folder holds:
#   pack.sh          this script;
#   LEGGIMI.txt.in   the zip's Italian read-me, filled in by cmake/packaging.cmake,
#                    which also lists the zip's files (CMake's install rules feed cpack);
#   estrazia.nsi     the setup, for makensis; the publisher's fields come from
#                    build/windows/publisher.nsh, which cmake/publisher.cmake writes.
# Signed when packaging/package.sh has set up a key (packaging/signing/).
# Read back by tests/packaging/check-packages.sh, with tests/packaging/setup_test.py.
# Usage: packaging/windows/pack.sh VERSION DIST   (from the top of the tree)
set -euo pipefail
version=$1
dist=$2
source packaging/names.sh
cpack_signing=()
nsis_signing=()
if [ -n "${SIGN_PKCS12:-}${SIGN_KEY:-}" ]; then
    cpack_signing=(-D "CPACK_PRE_BUILD_SCRIPTS=$PWD/packaging/signing/sign-staged.cmake")
    nsis_signing=("-DSIGN=$PWD/packaging/signing/sign-windows.sh")
fi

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
SIGN_INFO_URL=$(sed -n 's/^ESTRAZIA_HOMEPAGE_URL:STRING=//p' build/windows/CMakeCache.txt)
export SIGN_INFO_URL
(cd build/windows && cpack -G ZIP -B package -D "CPACK_PACKAGE_FILE_NAME=${zip_file%.zip}" "${cpack_signing[@]}" >/dev/null)
cp "build/windows/package/$zip_file" "$dist/"

# The setup installs exactly the files of the archive.
stage=build/windows/setup-files
rm -rf "$stage"
unzip -q -d "$stage" "$dist/$zip_file"
makensis -V2 -INPUTCHARSET UTF8 -DVERSION="$version" -DSTAGE="$PWD/$stage" -DOUTFILE="$PWD/$dist/$setup_file" \
    -DPUBLISHER="$PWD/build/windows/publisher.nsh" "${nsis_signing[@]}" packaging/windows/estrazia.nsi
