#!/usr/bin/env bash
# The Linux program and the page under a real Orca, one run after another:
# the program itself, then the page in Firefox ESR and in Chromium. Each run
# has a private desktop of its own (check.py). WebKitGTK is left out: it
# raises no accessibility event when the page's live region changes, so no
# screen reader can hear the numbers there (`check.py webkit SITE` shows it).
# Usage: tests/screen-reader/run.sh [PROGRAM [SITE]]   (as root, or with sudo)
set -euo pipefail
cd "$(dirname "$0")/../.."

program=${1:-build/linux/estrazia}
site=${2:-build/web/site}
work=build/screen-reader
rm -rf "$work"
mkdir -p "$work"

failed=()
for target in linux firefox chromium; do
    path=$site
    [ "$target" = linux ] && path=$program
    # Debian's python3-gi belongs to Debian's own python3.
    /usr/bin/python3 tests/screen-reader/check.py "$target" "$path" --work "$work" || failed+=("$target")
done
if [ ${#failed[@]} -gt 0 ]; then
    echo "screen reader checks failed for: ${failed[*]} (logs in $work)" >&2
    exit 1
fi
