#!/usr/bin/env bash
# The window icon as the X server shows it (Wine maps each window to an X
# window and publishes its icon as _NET_WM_ICON):
#  1. started from another directory, the program takes xico.ico from beside itself;
#  2. without xico.ico it starts all the same, with the default icon.
# The icon's 32x32 image may be stored as a bitmap or as a PNG.
# Usage: icon_test.sh path/to/estrazia.exe path/to/xico.ico   (needs DISPLAY and Wine)
set -euo pipefail

exe=$1
icon=$2
title=" Vendral - Estrazia V1.0 - Aggiornamento Novembre 2008"
work=$(mktemp -d)
pid=""
trap 'stop_program; rm -rf "$work"' EXIT

stop_program() {
    [ -n "$pid" ] || return 0
    kill "$pid" 2>/dev/null || true
    wait "$pid" 2>/dev/null || true
    pid=""
}

# The 32x32 image of the .ico as _NET_WM_ICON writes it: width, height, then
# ARGB words row by row from the top, read by Pillow (Debian's, with
# /usr/bin/python3) whether the file stores it as a bitmap or as a PNG.
expected_icon() {
    /usr/bin/python3 - "$icon" <<'PY'
import sys
from PIL import IcoImagePlugin
with open(sys.argv[1], "rb") as f:
    icon = IcoImagePlugin.IcoFile(f)
    if (32, 32) in icon.sizes():
        image = icon.getimage((32, 32)).convert("RGBA")
        print("32\n32")
        print("\n".join(str(a << 24 | r << 16 | g << 8 | b) for r, g, b, a in image.getdata()))
PY
}

# The 32x32 image among the icons that the property lists.
first_32() { awk 'BEGIN { n = 0 } { v[n++] = $1 } END {
    for (i = 0; i + 1 < n; i += 2 + v[i] * v[i + 1]) if (v[i] == 32 && v[i + 1] == 32) { for (j = i; j < i + 2 + 1024; j++) print v[j]; exit } }'; }

# Starts the program in $1 from the directory $2 and writes the 32x32 image of
# its window's icon to $3: as soon as it equals $4 if given, else after the
# window has been up for a second, time enough for an icon to be set.
shown_icon() {
    local program_dir=$1 start_dir=$2 out=$3 want=${4:-} seen=""
    (cd "$start_dir" && exec wine "$program_dir/estrazia.exe") </dev/null >/dev/null 2>&1 &
    pid=$!
    for _ in $(seq 300); do
        if xprop -name "$title" -notype 32c _NET_WM_ICON 2>/dev/null | sed 's/^[^=]*= *//' | tr -d ' ' |
            tr ',' '\n' | first_32 > "$out" && [ -s "$out" ]; then
            [ -n "$seen" ] || seen=$SECONDS
            [ -n "$want" ] && cmp -s "$want" "$out" && return 0
            [ -z "$want" ] && [ $((SECONDS - seen)) -ge 2 ] && return 0
        fi
        sleep 0.1
    done
    return 0
}


mkdir -p "$work/with" "$work/without" "$work/elsewhere"
cp "$exe" "$work/with/"
cp "$icon" "$work/with/xico.ico"
cp "$exe" "$work/without/"
expected_icon > "$work/expected"
[ "$(wc -l < "$work/expected")" = 1026 ] || { echo "FAIL: no 32x32 entry in $icon"; exit 1; }

failures=0
shown_icon "$work/with" "$work/elsewhere" "$work/with.txt" "$work/expected"
stop_program
if cmp -s "$work/expected" "$work/with.txt"; then
    echo "PASS: started elsewhere, the window shows the xico.ico beside the program"
else
    echo "FAIL: the window does not show the icon beside the program"; failures=$((failures + 1))
fi

shown_icon "$work/without" "$work/elsewhere" "$work/without.txt"
stop_program
if [ -s "$work/without.txt" ] && ! cmp -s "$work/expected" "$work/without.txt"; then
    echo "PASS: without xico.ico the program starts and keeps the default icon"
else
    echo "FAIL: without xico.ico the window did not open with the default icon"; failures=$((failures + 1))
fi

echo "$((2 - failures)) passed, $failures failed"
[ "$failures" -eq 0 ]
