#!/usr/bin/env bash
# Runs `make test` from a fresh clone of HEAD while a load of our own keeps
# every core busy (stress-ng from Debian), as when other work shares the
# machine: a check that fails only here waits a fixed time or measures the
# machine. The load starts with the tests and is stopped when they end,
# however they end. Prints the result and how long it took.
# Usage: scripts/check-busy.sh [--keep]   (--keep leaves the clone in place)
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/install-deps.sh busy
keep=0; [ "${1:-}" = --keep ] && keep=1

clone=$(mktemp -d "${TMPDIR:-/tmp}/estrazia-busy-XXXXXX")
load_pid=""
stop_load() {
    if [ -n "$load_pid" ]; then
        kill "$load_pid" 2>/dev/null || true
        wait "$load_pid" 2>/dev/null || true
        load_pid=""
    fi
}
trap 'stop_load; [ "$keep" = 1 ] || rm -rf "$clone"' EXIT

git clone --quiet --no-local "$PWD" "$clone"
git -C "$clone" checkout --quiet --detach "$(git rev-parse HEAD)"

cores=$(nproc)
# One worker per core, stopped by us; its own limit of four hours stops it should we be killed outright.
stress-ng --cpu "$cores" --timeout 4h --quiet &
load_pid=$!
echo "== make test in $clone, with $cores cores kept busy by stress-ng (pid $load_pid)"
started=$(date +%s)
status=0
make -C "$clone" --no-print-directory test || status=$?
stop_load
minutes=$(( ($(date +%s) - started + 30) / 60 ))
if [ "$status" -eq 0 ]; then
    echo "== make test passed on a busy machine, in about $minutes minutes"
else
    echo "== make test FAILED on a busy machine (status $status), after about $minutes minutes" >&2
fi
exit "$status"
