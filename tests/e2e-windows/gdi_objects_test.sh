#!/usr/bin/env bash
# The GDI objects test (gdi_objects_test.cpp) at 96 dpi, in a prefix of its own
# whose windows no window manager manages: Xvfb runs none, and Wine waits up to
# 2 s at each managed window's closing for one to answer, which over 2000
# openings and closings would be more than an hour.
# Usage: gdi_objects_test.sh E2E_TESTS_EXE PREFIX   (needs DISPLAY and Wine)
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
e2e=$(realpath "$1") prefix=$(realpath -m "$2")
"$here/at_dpi.sh" 96 "$prefix" bash -c '
    wine reg add "HKCU\Software\Wine\X11 Driver" /v Managed /t REG_SZ /d N /f >/dev/null 2>&1
    wineserver -w
    wine "$1" --gtest_filter=GdiObjects.*' gdi_objects "$e2e"
