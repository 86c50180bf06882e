#!/usr/bin/env bash
# Runs the given browser test files in each engine of ESTRAZIA_ENGINES (all
# three by default), one engine after the other, each in a private Xvfb, and
# fails if any engine failed. Each engine's run has a deadline
# (ESTRAZIA_ENGINE_DEADLINE_S, 30 minutes by default) and each test file one of
# its own (ESTRAZIA_FILE_DEADLINE_S, see tests/web/deadline.mjs): a run that
# passes it is stopped, counts as failed, and the next engine still runs.
# Firefox, when it crashes as it starts, is started once more only once in the
# whole run: every such crash is written to the run's record, shown at the end,
# and a second one fails the run (see tests/web/engines.mjs).
# Usage: scripts/test-web-engines.sh FILE.test.mjs...
set -euo pipefail
cd "$(dirname "$0")/.."

deadline=${ESTRAZIA_ENGINE_DEADLINE_S:-1800}
failed=()
# The run's record of crashes at launch, shared by every test file's process; a run of its own, whatever called it.
ESTRAZIA_LAUNCH_RETRIES=$(mktemp --tmpdir estrazia-crashes-at-launch.XXXXXX)
export ESTRAZIA_LAUNCH_RETRIES
trap 'rm -f "$ESTRAZIA_LAUNCH_RETRIES" "$ESTRAZIA_LAUNCH_RETRIES".crash-*' EXIT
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
crashes=$(grep -c . "$ESTRAZIA_LAUNCH_RETRIES" || true)
echo "Firefox crashed as it started, in this run: $crashes time(s) (the first is started once more; a second fails the run)"
[ "$crashes" -eq 0 ] || sed 's/^/  /' "$ESTRAZIA_LAUNCH_RETRIES"
[ "$crashes" -le 1 ] || echo "the run fails: Firefox crashed as it started $crashes times in it" >&2
[ ${#failed[@]} -eq 0 ] || echo "browser tests failed in: ${failed[*]}" >&2
if [ ${#failed[@]} -gt 0 ] || [ "$crashes" -gt 1 ]; then
    exit 1
fi
