#!/usr/bin/env bash
# The .deb, estrazia_VERSION_amd64.deb, by cpack from the Linux build's install
# rules: the program, its icons, desktop entry, AppStream file, manual page,
# copyright and changelog.
# This folder holds:
#   pack.sh          this script;
#   estrazia.6.in    the manual page;
#   copyright.in     Debian's machine-readable copyright file;
#   changelog.in     Debian's changelog.
# CMake fills them in and installs them, so they live in CMake too:
# cmake/linux_documents.cmake (dates, licence, gzip), cmake/packaging.cmake (the
# package's fields), platform/qt/CMakeLists.txt (the program, icons, desktop
# entry and AppStream file, platform/qt/estrazia.*.in).
# Read back by tests/packaging/check-packages.sh, with tests/packaging/lintian_test.sh.
# Usage: packaging/debian/pack.sh VERSION DIST   (from the top of the tree)
set -euo pipefail
version=$1
dist=$2
cmake --build build/linux --target estrazia >/dev/null
source packaging/names.sh
(cd build/linux && cpack -G DEB -B package -D "CPACK_DEBIAN_FILE_NAME=$deb_file" >/dev/null)
cp "build/linux/package/$deb_file" "$dist/"
