#!/usr/bin/env bash
# Runs the given browser test files in each engine of ESTRAZIA_ENGINES (all
# three by default), one engine after the other, each in a private Xvfb, and
# fails if any engine failed. Each engine's run has a deadline
# (ESTRAZIA_ENGINE_DEADLINE_S, 30 minutes by default) and each test file one of
# its own (ESTRAZIA_FILE_DEADLINE_S, see tests/web/deadline.mjs): a run that
# passes it is stopped, counts as failed, and the next engine still runs.
# Usage: scripts/test-web-engines.sh FILE.test.mjs...
set -euo pipefail
cd "$(dirname "$0")/.."

deadline=${ESTRAZIA_ENGINE_DEADLINE_S:-1800}
failed=()
for engine in ${ESTRAZIA_ENGINES:-chromium firefox webkit}; do
    echo "== browser tests in $engine"
    status=0
    # timeout stops the whole process group: node, the browsers it started and the Xvfb.
    ESTRAZIA_ENGINE=$engine timeout --kill-after=30 "$deadline" \
        scripts/with-xvfb.sh node --test "$@" || status=$?
    if [ "$status" -eq 124 ] || [ "$status" -eq 137 ]; then
        echo "browser tests in $engine passed their deadline of $deadline s and were stopped" >&2
    fi
    [ "$status" -eq 0 ] || failed+=("$engine")
done
if [ ${#failed[@]} -gt 0 ]; then
    echo "browser tests failed in: ${failed[*]}" >&2
    exit 1
fi
