#!/usr/bin/env bash
# Builds everything and runs every test: unit tests natively (sanitized), the
# same unit tests and the end-to-end tests of the .exe under Wine in Xvfb, then
# the Qt realisation's tests and the Linux program's end-to-end tests, then a
# real screen reader (Orca) with the Linux program and the page, then the
# browser build in Chromium, Firefox ESR and WebKitGTK, one after another, then
# the packages (with a publisher profile and, for the .deb, without one), the
# Store's MSIX package and winget's manifests among them, unsigned and signed
# with a key in a file and with keys on a software token.
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/install-deps.sh core windows linux fuzz package web screen-reader token
# A test that hangs fails instead: ctest stops any test without a deadline of its own after this long.
ctest_deadline=600

echo "== unit tests, native, ASan + UBSan"
make --no-print-directory unit

echo "== fuzzing the text rule and Rnd, bounded time"
make --no-print-directory fuzz

echo "== Windows build; unit and end-to-end tests under Wine"
make --no-print-directory windows
# A prefix of the tests' own: they stand in for the web browser there, and
# ending its server at the close never touches a program started by hand.
export WINEPREFIX="$PWD/build/wineprefix-test"
source scripts/wine-env.sh
(cd build/windows && ../../scripts/with-xvfb.sh ctest --output-on-failure --timeout "$ctest_deadline")
wineserver -k 2>/dev/null || true

echo "== Linux build; Qt realisation tests offscreen, end-to-end tests in Xvfb"
make --no-print-directory linux
cmake --build build/linux --target estrazia qt_realisation_tests
(cd build/linux && ctest -L linux --output-on-failure --timeout "$ctest_deadline")

echo "== the .deb without a publisher profile, read by Debian's lintian"
deb_dir=$(mktemp -d)
(cd build/linux && cpack -G DEB -B "$deb_dir" >/dev/null)
tests/packaging/lintian_test.sh "$deb_dir"/estrazia_*.deb
rm -rf "$deb_dir"

echo "== screen reader: Orca with the Linux program, and with the page in Firefox ESR and Chromium"
make --no-print-directory web-site
tests/screen-reader/run.sh build/linux/estrazia build/web/site

echo "== browser build; its tests in Chromium, Firefox ESR and WebKitGTK"
scripts/test-web.sh

# The packages carry a publisher's profile: one whose name and addresses each
# package format must escape its own way. The builds without one are tested above.
export PUBLISHER="$PWD/tests/packaging/publisher-test.cmake"
echo "== packages with a publisher profile: made, and checked where each reader looks"
make --no-print-directory package

echo "== a publisher profile with a bad field for the Store or winget: refused before anything is packed"
tests/packaging/profile_refusal_test.sh

echo "== signed packages, with a throwaway certificate: verified, reproducible, installed under Wine"
tests/packaging/signing_test.sh

echo "== signed packages, with keys on a software token: refusals, one try of a wrong PIN, verified, reproducible, installed"
tests/packaging/token_signing_test.sh

echo "== bad icon files beside both programs, in Xvfb (Windows under Wine)"
timeout --kill-after=30 900 scripts/with-xvfb.sh python3 tests/hardening/icon_files_test.py \
    --windows build/windows/estrazia.exe --linux build/linux/estrazia
wineserver -k 2>/dev/null || true

echo "== the icon drawn again from assets/icon.svg: every committed picture, byte for byte"
tests/icons/redraw_test.sh
