#!/usr/bin/env bash
# A publisher profile with one bad field stops packaging/package.sh before
# anything is packed: it fails within seconds, its message names the field,
# and it leaves no dist/ behind, not even an earlier build's. One case per field the Store and winget
# brought; the checks' whole tables run in tests/unit. dist/ is put back as it was.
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

echo "profile refusals: $failures failed"
[ "$failures" -eq 0 ]
