#!/usr/bin/env bash
# Builds everything and runs every test, in stages that run side by side on
# the machine's cores (scripts/stages.sh): the unit tests natively (sanitized)
# and a bounded fuzzing run; the Windows build, its unit and end-to-end tests
# under Wine in Xvfb; the Qt realisation's tests and the Linux program's
# end-to-end tests, and its .deb read by lintian; a real screen reader (Orca)
# with the Linux program and the page; the browser build's checks, and its
# tests in Chromium, Firefox ESR and WebKitGTK, each engine a stage of its own;
# the packages with a publisher profile (the Store's MSIX package and winget's
# manifests among them), refused profiles, and packages signed with a key in a
# file and with keys on a software token; bad icon files beside both programs.
# Most stages spend their time waiting on draws, so compile-bound work shares
# the cores with them: builds run at a lower priority, so that a test that
# times a pause gets the processor as soon as it asks, and such tests run one
# at a time. The packages are built in a copy of the tree of
# their own, as their publisher profile would rebuild the programs the other
# stages are testing. Each stage's log is printed whole when it ends; the
# first stage that fails stops the others.
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/install-deps.sh core windows linux fuzz package web screen-reader token icons
source scripts/stages.sh
# A test that hangs fails instead: ctest stops any test without a deadline of its own after this long.
ctest_deadline=600
# Compilers and packers yield to tests that wait for a pause to end.
build() { nice -n 10 "$@"; }

unit_tests() { build make --no-print-directory unit; }

fuzzing() { build make --no-print-directory fuzz; }

windows_build() { build make --no-print-directory windows; }

windows_tests() {
    # A prefix of the tests' own: they stand in for the web browser there, and
    # ending its server at the close never touches a program started by hand.
    export WINEPREFIX="$PWD/build/wineprefix-test"
    source scripts/wine-env.sh
    (cd build/windows && ../../scripts/with-xvfb.sh ctest --output-on-failure --timeout "$ctest_deadline")
    wineserver -k 2>/dev/null || true
}

linux_build() {
    build make --no-print-directory linux
    build cmake --build build/linux --target estrazia qt_realisation_tests
}

linux_tests() { (cd build/linux && ctest -L linux --output-on-failure --timeout "$ctest_deadline"); }

deb_lintian() {
    local deb_dir
    deb_dir=$(mktemp -d)
    (cd build/linux && build cpack -G DEB -B "$deb_dir" >/dev/null)
    build tests/packaging/lintian_test.sh "$deb_dir"/estrazia_*.deb
    rm -rf "$deb_dir"
}

web_build() { build scripts/test-web.sh build; }

screen_reader() { tests/screen-reader/run.sh build/linux/estrazia build/web/site; }

web_checks() { build scripts/test-web.sh checks; }

web_engine() { ESTRAZIA_ENGINES=$1 scripts/test-web.sh engines; }
web_chromium() { web_engine chromium; }
web_firefox() { web_engine firefox; }
web_webkit() { web_engine webkit; }

bad_icons() {
    export WINEPREFIX="$PWD/build/wineprefix-test"
    source scripts/wine-env.sh
    build timeout --kill-after=30 900 scripts/with-xvfb.sh python3 tests/hardening/icon_files_test.py \
        --windows build/windows/estrazia.exe --linux build/linux/estrazia
    wineserver -k 2>/dev/null || true
}

# The icon drawn again from assets/icon.svg: every committed picture, byte for byte.
icons() { build tests/icons/redraw_test.sh; }

# The packages carry a publisher's profile: one whose name and addresses each
# package format must escape its own way. The builds without one are tested above.
# They are made in build/packages, a copy of the tree as it stands, changes not
# yet committed included, in a clone of it, so that they bear the last commit's time.
# copy_tree FOLDER: the tree as it stands in build/FOLDER.
copy_tree() {
    local copy=build/$1
    rm -rf "$copy"
    git clone -q --no-hardlinks . "$copy"
    git ls-files -z --cached --others --exclude-standard --deduplicate | while IFS= read -r -d '' file; do
        if [ -e "$file" ]; then cp --parents -a "$file" "$copy/"; else rm -f "$copy/$file"; fi
    done
}
# in_tree FOLDER COMMAND...: the command in build/FOLDER with the test profile,
# below even the builds that tests wait for: the packages wait for nobody.
in_tree() {
    (
        cd "build/$1"
        shift
        export PUBLISHER="$PWD/tests/packaging/publisher-test.cmake"
        nice -n 15 "$@"
    )
}
# Made, and checked where each reader looks.
packages() { copy_tree packages; in_tree packages make --no-print-directory package; }
# Signed with a throwaway certificate: verified, reproducible, installed under Wine.
signing() { in_tree packages tests/packaging/signing_test.sh; }
# Signed with keys on a software token: refusals, one try of a wrong PIN, verified, reproducible, installed.
token_signing() { in_tree packages tests/packaging/token_signing_test.sh; }
# A publisher profile with a bad field for the Store or winget: refused before anything is packed,
# in a tree of its own, as each refusal removes dist/ and configures the builds afresh.
profile_refusals() { copy_tree refusals; in_tree refusals tests/packaging/profile_refusal_test.sh; }

# The builds one after another, the one the longest tests wait for first; each
# test starts once its build is there, while the next build runs beside it.
stage web-build web_build
stage linux-build linux_build web-build
stage windows-build windows_build linux-build
stage unit unit_tests windows-build
stage fuzzing fuzzing unit
stage icons icons fuzzing
# The tests that time draws, one after another, the browsers first: each has
# the processor whenever it asks, with nothing of its like beside it.
timed_stage draws web-chromium web_chromium web-build
timed_stage draws web-firefox web_firefox web-build
timed_stage draws web-webkit web_webkit web-build
timed_stage draws linux linux_tests linux-build
timed_stage draws windows windows_tests windows-build
timed_stage draws screen-reader screen_reader linux-build web-build
# Beside them, at a builder's priority: what starts programs but times
# nothing, and the packages, built meanwhile.
stage web-checks web_checks web-build
stage deb-lintian deb_lintian linux-build
stage bad-icons bad_icons windows-build linux-build
stage packages packages
stage profile-refusals profile_refusals
stage signing signing packages
stage token-signing token_signing signing
run_stages build/test-logs
