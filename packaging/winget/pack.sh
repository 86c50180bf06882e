#!/usr/bin/env bash
# winget's manifests for the setup, in DIST/winget/, to be copied into winget's
# community repository.
# This folder holds:
#   pack.sh                this script;
#   winget-manifests.py    the writer: the version, two locales and the installer
#                          manifest, from the Windows build's profile and the setup's SHA-256.
# Run after packaging/windows/pack.sh, whose setup it describes.
# Read back by tests/packaging/check-packages.sh, with tests/packaging/winget_test.py.
# Usage: packaging/winget/pack.sh VERSION DIST   (from the top of the tree)
set -euo pipefail
version=$1
dist=$2
source packaging/names.sh
python3 packaging/winget/winget-manifests.py build/windows/CMakeCache.txt "$dist/$setup_file" \
    "$version" "$dist/winget"
