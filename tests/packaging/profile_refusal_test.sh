#!/usr/bin/env bash
# A publisher profile with one bad field stops packaging/package.sh before
# anything is packed: it fails within seconds, its message names the field,
# and it leaves no dist/ behind, not even an earlier build's. One case per field the Store and winget
# brought; the checks' whole tables run in tests/unit. So does a build folder
# that kept another profile's field, and a field list that reads empty (which
# also stops make before it configures anything). dist/ is put back as it was.
# Usage: tests/packaging/profile_refusal_test.sh
set -euo pipefail
cd "$(dirname "$0")/../.."

source tests/packaging/signing_helpers.sh

# field, a bad value, what the refusal says of it
cases=(
    "ESTRAZIA_STORE_PACKAGE_NAME|Giochi Esempio|holds a character other than letters, digits, . and -"
    "ESTRAZIA_STORE_PUBLISHER|Giochi Esempio|is no distinguished name"
    "ESTRAZIA_DOWNLOAD_URL|https://www.esempio.it/estrazia/setup.exe|does not end with /"
    "ESTRAZIA_LICENSE|Freeware|is not a licence the packages can state"
    "ESTRAZIA_WINGET_ID|Estrazia|has one part only"
)
for case in "${cases[@]}"; do
    IFS='|' read -r field value reason <<<"$case"
    profile="$work/$field.cmake"
    # The first set() of a name holds: the bad value, then the test profile's fields.
    { printf 'set(%s "%s" CACHE STRING "")\n' "$field" "$value"; cat tests/packaging/publisher-test.cmake; } >"$profile"
    # Packages of an earlier build stand in dist/, and must not outlive a refused one.
    mkdir -p dist
    echo earlier >dist/SHA256SUMS
    started=$SECONDS
    if package_with "$field" PUBLISHER="$profile"; then
        fail "a profile with $field \"$value\" packed"
    # CMake wraps its messages: one blank for every run of blanks and line ends.
    elif ! tr -s '[:space:]' ' ' <"$work/$field.log" | grep -qF "$field \"$value\" $reason"; then
        tail -n 5 "$work/$field.log"
        fail "the refusal of $field \"$value\" does not say \"$reason\""
    elif [ -e dist ]; then
        fail "a profile with $field \"$value\" left dist/ behind"
        rm -rf dist
    else
        pass "$field \"$value\" stops the packing in $((SECONDS - started)) s: $reason; no dist/ left"
    fi
done

# refused NAME WHAT REASON: the run logged as NAME failed, said REASON, and left no dist/.
refused() {
    if [ "$3" -ne 0 ] && tr -s '[:space:]' ' ' <"$work/$1.log" | grep -qF "$2"; then
        [ ! -e "$4" ] || { fail "$1 left ${4#"$work/"} behind"; rm -rf "$4"; return; }
        pass "$1 stops the run, which says \"$2\"; no ${4#"$work/"} left"
    else
        tail -n 5 "$work/$1.log"
        fail "$1 did not stop the run with \"$2\""
    fi
}

# Another profile's publisher name in the web build's folder, as a build left
# configured by hand would keep it: make configures, then the name is changed.
cat >"$work/shim/make" <<EOF
#!/bin/sh
$(command -v make) "\$@" || exit
sed -i 's/^ESTRAZIA_PUBLISHER_NAME:STRING=.*/ESTRAZIA_PUBLISHER_NAME:STRING=Altro Editore/' build/web/CMakeCache.txt
EOF
chmod +x "$work/shim/make"
mkdir -p dist
echo earlier >dist/SHA256SUMS
status=0
package_with stale-build PUBLISHER=tests/packaging/publisher-test.cmake || status=$?
rm "$work/shim/make"
refused stale-build 'ESTRAZIA_PUBLISHER_NAME: build/web has "Altro Editore"' "$status" dist

# A field list that CMake reads as empty (here under another name): without it
# make would keep the old profile's values in the build folders. In a copy of the tree.
tree="$work/tree"
mkdir "$tree"
cp -r Makefile CMakeLists.txt cmake packaging scripts "$tree/"
sed -i 's/^set(ESTRAZIA_PROFILE_KEYS$/set(ESTRAZIA_PROFILE_FIELDS/' "$tree/cmake/publisher.cmake"
[ -z "$(cd "$tree" && cmake -DNAMES=ON -P cmake/profile_fields.cmake)" ] || fail "the renamed field list still reads"
emptied="no profile fields read from ESTRAZIA_PROFILE_KEYS in cmake/publisher.cmake"
status=0
make -C "$tree" --no-print-directory linux >"$work/empty-list-make.log" 2>&1 </dev/null || status=$?
refused empty-list-make "$emptied" "$status" "$tree/build"
mkdir -p "$tree/dist"
echo earlier >"$tree/dist/SHA256SUMS"
status=0
(cd "$tree" && packaging/package.sh --no-check) >"$work/empty-list-package.log" 2>&1 </dev/null || status=$?
refused empty-list-package "$emptied" "$status" "$tree/dist"

echo "profile refusals: $failures failed"
[ "$failures" -eq 0 ]
