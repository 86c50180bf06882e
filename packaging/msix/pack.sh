#!/usr/bin/env bash
# The Store's package, estrazia-VERSION-x64.msix, unsigned: the Store signs what it is sent.
# This folder holds:
#   pack.sh               this script: the zip's program and icon, the logos and
#                         the manifest, staged and packed;
#   AppxManifest.xml.in   the manifest, filled in with the profile's Store identity
#                         by cmake/packaging.cmake when the Windows build is configured;
#   pack-msix.py          the packer: the ZIP layout, block map and content types Windows reads.
# Run after packaging/windows/pack.sh, whose zip's program and icon it takes.
# Read back by tests/packaging/check-packages.sh, with tests/packaging/msix_test.py
# (and tests/packaging/msix_faults_test.py for the packer alone).
# Usage: packaging/msix/pack.sh VERSION DIST   (from the top of the tree)
set -euo pipefail
version=$1
dist=$2
source packaging/names.sh

# The logos, each drawn at its size (assets/make_icons.py) and named as the
# manifest names it, as the store line of assets/icon_sizes.txt pairs them,
# beside the zip's program and icon and the manifest the Windows build wrote.
msix_stage=build/windows/msix-files
rm -rf "$msix_stage"
mkdir -p "$msix_stage/Assets"
unzip -q -d "$msix_stage" "$dist/$zip_file" estrazia.exe xico.ico
cp build/windows/AppxManifest.xml "$msix_stage/"
for logo in $(sed -n 's/^store //p' assets/icon_sizes.txt); do
    cp "assets/icons/${logo#*=}.png" "$msix_stage/Assets/${logo%=*}.png"
done
python3 packaging/msix/pack-msix.py "$msix_stage" "$dist/$msix_file"
