#!/usr/bin/env bash
# Runs a command under Wine with the screen at another resolution, in a prefix
# of its own (made on first use), so the usual test prefix stays at 96 dpi.
# Usage: at_dpi.sh DPI PREFIX COMMAND [ARG...]
set -euo pipefail
dpi=$1 prefix=$2
shift 2
export WINEPREFIX=$prefix
source "$(dirname "$0")/../../scripts/wine-env.sh"
# Where winecfg keeps the screen resolution, for the machine and the user;
# Wine reads it when a process starts.
wine reg add 'HKCC\Software\Fonts' /v LogPixels /t REG_DWORD /d "$dpi" /f >/dev/null 2>&1
wine reg add 'HKCU\Control Panel\Desktop' /v LogPixels /t REG_DWORD /d "$dpi" /f >/dev/null 2>&1
wineserver -w
# A screen of that scale has more pixels: its own Xvfb, 1280 x 1024 times the scale,
# so that every window, scaled, stays on it.
status=0
XVFB_SCREEN="$((1280 * dpi / 96))x$((1024 * dpi / 96))x24" "$(dirname "$0")/../../scripts/with-xvfb.sh" "$@" || status=$?
wineserver -k 2>/dev/null || true
exit $status
