#!/usr/bin/env bash
# Builds everything and runs every test, in stages that run side by side on
# the machine's cores (scripts/stages.sh): the unit tests natively (sanitized)
# and a bounded fuzzing run; the Windows build, its unit and end-to-end tests
# under Wine in Xvfb; the Qt realisation's tests and the Linux program's
# end-to-end tests, and its .deb read by lintian; a real screen reader (Orca)
# with the Linux program and the page; the browser build's checks, and its
# tests in Chromium, Firefox ESR and WebKitGTK; the packages with a publisher
# profile (the Store's MSIX package and winget's manifests among them), refused
# profiles, and packages signed with a key in a file and with keys on a
# software token; bad icon files beside both programs.
# The stages that time nothing run side by side in three lanes: the builds and
# their tests, the browser tests, the packages. The tests that time draws (a
# beat, a pause never ended early) then run one after another, alone. The
# packages are built in a copy of the tree of their own, as their publisher
# profile would rebuild the programs the other stages are testing. Each stage's
# log is printed whole when it ends; the
# first stage that fails stops the others.
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/install-deps.sh core windows linux fuzz package web screen-reader token icons
source scripts/stages.sh
# A test that hangs fails instead: ctest stops any test without a deadline of its own after this long.
ctest_deadline=600

unit_tests() { make --no-print-directory unit; }

fuzzing() { make --no-print-directory fuzz; }

windows_build() { make --no-print-directory windows; }

# Under Wine, in a prefix of the tests' own: they stand in for the web browser
# there, and ending its server at the close never touches a program started by
# hand. The tests that time pauses and draws apart from the others.
windows_timed='^(e2e_windows|windows_clock)$'
in_wine() {
    export WINEPREFIX="$PWD/build/wineprefix-test"
    source scripts/wine-env.sh
    "$@"
    wineserver -k 2>/dev/null || true
}
windows_ctest() { (cd build/windows && ../../scripts/with-xvfb.sh ctest --output-on-failure --timeout "$ctest_deadline" "$@"); }
windows_draws() { in_wine windows_ctest -R "$windows_timed"; }
# The rest, and both programs beside bad icon files.
windows_others() {
    in_wine windows_ctest -E "$windows_timed"
    in_wine timeout --kill-after=30 900 scripts/with-xvfb.sh \
        python3 tests/hardening/icon_files_test.py --windows build/windows/estrazia.exe --linux build/linux/estrazia
}

linux_build() {
    make --no-print-directory linux
    cmake --build build/linux --target estrazia qt_realisation_tests
}

# The Qt realisation's tests (they time its pauses) and the Linux program's end-to-end tests.
linux_tests() { (cd build/linux && ctest -L linux --output-on-failure --timeout "$ctest_deadline"); }

deb_lintian() {
    local deb_dir
    deb_dir=$(mktemp -d)
    (cd build/linux && cpack -G DEB -B "$deb_dir" >/dev/null)
    tests/packaging/lintian_test.sh "$deb_dir"/estrazia_*.deb
    rm -rf "$deb_dir"
}

web_build() { scripts/test-web.sh build; }

screen_reader() { tests/screen-reader/run.sh build/linux/estrazia build/web/site; }

web_checks() { scripts/test-web.sh checks; }

# In each engine, the files that time draws, and the others.
web_draws() { ESTRAZIA_ENGINES=$1 scripts/test-web.sh engines draws; }
web_pages() { ESTRAZIA_ENGINES=$1 scripts/test-web.sh engines pages; }
for engine in chromium firefox webkit; do
    eval "web_${engine}_draws() { web_draws $engine; }; web_${engine}_pages() { web_pages $engine; }"
done

# The icon drawn again from assets/icon.svg: every committed picture, byte for byte.
icons() { tests/icons/redraw_test.sh; }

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
# below the builds that tests wait for: the packages wait for nobody.
in_tree() {
    (
        cd "build/$1"
        shift
        export PUBLISHER="$PWD/tests/packaging/publisher-test.cmake"
        nice -n 5 "$@"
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

# Three lanes, one stage of each at a time: the builds, then what they are
# tested with that times nothing;
lane_stage work web-build web_build
lane_stage work linux-build linux_build web-build
lane_stage work windows-build windows_build linux-build
lane_stage work windows-others windows_others windows-build linux-build
lane_stage work deb-lintian deb_lintian linux-build
lane_stage work unit unit_tests windows-build
lane_stage work fuzzing fuzzing unit
lane_stage work icons icons
# the browser tests that time nothing, which mostly wait;
lane_stage browsers web-checks web_checks web-build
lane_stage browsers web-chromium-pages web_chromium_pages web-build
lane_stage browsers web-firefox-pages web_firefox_pages web-build
lane_stage browsers web-webkit-pages web_webkit_pages web-build
# and the packages, which wait for nothing and nobody waits for.
lane_stage packages packages packages
lane_stage packages signing signing packages
lane_stage packages token-signing token_signing signing
lane_stage packages profile-refusals profile_refusals
# Then the tests that time draws, one after another, each alone on the
# machine: beside any stage above, a draw's beat ran late by 15 % and more,
# and a test's input during a draw came after its end, past what they allow.
everything_else=("${stage_order[@]}")
lane_stage draws web-chromium-draws web_chromium_draws "${everything_else[@]}"
lane_stage draws web-firefox-draws web_firefox_draws "${everything_else[@]}"
lane_stage draws web-webkit-draws web_webkit_draws "${everything_else[@]}"
lane_stage draws linux linux_tests "${everything_else[@]}"
lane_stage draws windows-draws windows_draws "${everything_else[@]}"
lane_stage draws screen-reader screen_reader "${everything_else[@]}"
run_stages build/test-logs
