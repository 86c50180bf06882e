#!/usr/bin/env bash
# Runs a command with DISPLAY set to a private Xvfb that ends with it, its
# screen XVFB_SCREEN (1280x1024x24 unless given).
set -euo pipefail

# Xvfb picks a free display itself and writes its number to us, so two runs
# started at once never share (or kill) one server. -noreset: by default the
# server resets when its last client leaves and refuses connections meanwhile.
display_file=$(mktemp)
trap 'rm -f "$display_file"' EXIT
Xvfb -displayfd 3 -noreset -screen 0 "${XVFB_SCREEN:-1280x1024x24}" -nolisten tcp 3>"$display_file" >/dev/null 2>&1 &
xvfb_pid=$!
trap 'kill "$xvfb_pid" 2>/dev/null || true; wait "$xvfb_pid" 2>/dev/null || true; rm -f "$display_file"' EXIT

for _ in $(seq 200); do
    [ -s "$display_file" ] && break
    kill -0 "$xvfb_pid" 2>/dev/null || { echo "Xvfb did not start" >&2; exit 1; }
    sleep 0.05
done
display=$(tr -d '[:space:]' <"$display_file")
[ -n "$display" ] || { echo "Xvfb did not report its display" >&2; exit 1; }

export DISPLAY=":${display}"
"$@"
