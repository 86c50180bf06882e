#!/usr/bin/env bash
# Starts the Windows build under Wine on the user's display.
set -euo pipefail
cd "$(dirname "$0")/.."

if [ -z "${DISPLAY:-}" ]; then
    echo "run-windows: no display to show the program on (DISPLAY is not set)" >&2
    exit 1
fi
if [ ! -f build/windows/estrazia.exe ]; then
    echo "run-windows: build/windows/estrazia.exe is missing; run 'make windows' first" >&2
    exit 1
fi
source scripts/wine-env.sh
exec wine build/windows/estrazia.exe
