#!/usr/bin/env bash
# The window icon as the X server shows it (Wine maps each window to an X
# window and publishes its icon as _NET_WM_ICON):
#  1. started from another directory, the program takes xico.ico from beside itself;
#  2. without xico.ico it starts all the same, with the default icon;
#  3. the desktop gets icons in the sizes of the screen's scale (16 and 32 px
#     at 96 dpi, 20 and 40 at 120, 24 and 48 at 144, 32 and 64 at 192), the
#     large one xico.ico's own image of that size, not another one stretched.
# The icon's images may be stored as bitmaps or as PNGs.
# Usage: icon_test.sh path/to/estrazia.exe path/to/xico.ico [DPI]   (needs DISPLAY and Wine)
set -euo pipefail

exe=$1
icon=$2
dpi=${3:-96}
large=$(((32 * dpi + 48) / 96))  # the large icon's size at this scale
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

# The large image of the .ico as _NET_WM_ICON writes it: width, height, then
# ARGB words row by row from the top, read by Pillow (Debian's, with
# /usr/bin/python3) whether the file stores it as a bitmap or as a PNG.
expected_icon() {
    /usr/bin/python3 - "$icon" "$large" <<'PY'
import sys
from PIL import IcoImagePlugin
size = int(sys.argv[2])
with open(sys.argv[1], "rb") as f:
    icon = IcoImagePlugin.IcoFile(f)
    if (size, size) in icon.sizes():
        image = icon.getimage((size, size)).convert("RGBA")
        print(f"{size}\n{size}")
        print("\n".join(str(a << 24 | r << 16 | g << 8 | b) for r, g, b, a in image.getdata()))
PY
}

# Every image that the property lists against xico.ico's own of its size:
# one line per image, "PASS" or "FAIL" and why.
images_against_file() {
    /usr/bin/python3 - "$icon" "$1" "$dpi" <<'PY'
import sys
from PIL import IcoImagePlugin
icon_file, shown_file, dpi = sys.argv[1], sys.argv[2], int(sys.argv[3])
words = [int(w) for w in open(shown_file).read().split()]
shown = {}
i = 0
while i + 1 < len(words):
    w, h = words[i], words[i + 1]
    shown[(w, h)] = words[i + 2:i + 2 + w * h]
    i += 2 + w * h
wanted = {(16 * dpi + 48) // 96, (32 * dpi + 48) // 96}
if {w for w, h in shown} != wanted or any(w != h for w, h in shown):
    print(f"FAIL: the desktop got {sorted(shown)}, not {sorted(wanted)} px at {dpi} dpi")
# The program sets the large icon alone; the small one is the system's to pick
# (Wine takes the window class's, the default application icon), so only its
# size is held to, and whose image it is, told.
large = max(wanted)
with open(icon_file, "rb") as f:
    ico = IcoImagePlugin.IcoFile(f)
    for size, pixels in sorted(shown.items()):
        own = size in ico.sizes() and pixels == [a << 24 | r << 16 | g << 8 | b
                                                 for r, g, b, a in ico.getimage(size).convert("RGBA").getdata()]
        if size[0] == large:
            print(f"{'PASS' if own else 'FAIL'}: large, {size[0]} px: {'' if own else 'not '}xico.ico's own image")
        else:
            print(f"note: small, {size[0]} px: {'' if own else 'not '}one of xico.ico's images")
PY
}

# The large image among the icons that the property lists.
first_large() { awk -v s="$large" 'BEGIN { n = 0 } { v[n++] = $1 } END {
    for (i = 0; i + 1 < n; i += 2 + v[i] * v[i + 1]) if (v[i] == s && v[i + 1] == s) { for (j = i; j < i + 2 + s * s; j++) print v[j]; exit } }'; }

# Starts the program in $1 from the directory $2 and writes the large image of
# its window's icon to $3: as soon as it equals $4 if given, else after the
# window has been up for a second, time enough for an icon to be set.
shown_icon() {
    local program_dir=$1 start_dir=$2 out=$3 want=${4:-} seen=""
    (cd "$start_dir" && exec wine "$program_dir/estrazia.exe") </dev/null >/dev/null 2>&1 &
    pid=$!
    for _ in $(seq 300); do
        if xprop -name "$title" -notype 32c _NET_WM_ICON 2>/dev/null | sed 's/^[^=]*= *//' | tr -d ' ' |
            tr ',' '\n' | first_large > "$out" && [ -s "$out" ]; then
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
[ "$(wc -l < "$work/expected")" = $((large * large + 2)) ] || { echo "FAIL: no ${large}x$large entry in $icon"; exit 1; }

failures=0
shown_icon "$work/with" "$work/elsewhere" "$work/with.txt" "$work/expected"
xprop -name "$title" -notype 32c _NET_WM_ICON 2>/dev/null | sed 's/^[^=]*= *//' | tr -d ' ' | tr ',' '\n' > "$work/all.txt" || true
stop_program
if cmp -s "$work/expected" "$work/with.txt"; then
    echo "PASS: started elsewhere, the window shows the xico.ico beside the program"
else
    echo "FAIL: the window does not show the icon beside the program"; failures=$((failures + 1))
fi

sizes=$(images_against_file "$work/all.txt")
echo "$sizes"
if [ -s "$work/all.txt" ] && ! grep -q '^FAIL' <<<"$sizes"; then
    echo "PASS: at $dpi dpi the desktop gets icons of that scale's sizes, the large one xico.ico's own"
else
    echo "FAIL: at $dpi dpi the desktop does not get icons of that scale's sizes, the large one xico.ico's own"; failures=$((failures + 1))
fi

shown_icon "$work/without" "$work/elsewhere" "$work/without.txt"
stop_program
if [ -s "$work/without.txt" ] && ! cmp -s "$work/expected" "$work/without.txt"; then
    echo "PASS: without xico.ico the program starts and keeps the default icon"
else
    echo "FAIL: without xico.ico the window did not open with the default icon"; failures=$((failures + 1))
fi

echo "$((3 - failures)) passed, $failures failed"
[ "$failures" -eq 0 ]
