#!/usr/bin/env bash
# Makes docs/screenshot.png: the Windows program under Wine in a private Xvfb,
# after one START (or as it opens, with --no-draw). Wine's virtual desktop
# draws the window's own caption and frame, as Windows would.
set -euo pipefail
cd "$(dirname "$0")/.."

draw=yes
[ "${1:-}" = "--no-draw" ] && draw=no

scripts/install-deps.sh core windows docs
[ -f build/windows/estrazia.exe ] || make --no-print-directory windows

export WINEPREFIX="$PWD/build/wineprefix-docs"
source scripts/wine-env.sh
# Wine's own fonts (fonts-wine): it draws the caption's close box in Marlett,
# and without it a letter "r". This Wine reads them from the prefix's Fonts folder only.
cp -u /usr/share/wine/fonts/*.ttf "$WINEPREFIX/drive_c/windows/Fonts/"

# Waits until two looks at the window, a second apart, find it unchanged.
until_still() {
    local before after
    before=$(mktemp) after=$(mktemp)
    for _ in $(seq 60); do
        import -window root -crop 675x280+10+5 ppm:"$before"
        sleep 1
        import -window root -crop 675x280+10+5 ppm:"$after"
        cmp -s "$before" "$after" && break
    done
    rm -f "$before" "$after"
}

shoot() {
    local title=" Vendral - Estrazia V1.0 - Aggiornamento Novembre 2008" pid
    wine explorer /desktop=estrazia,700x300 build/windows/estrazia.exe </dev/null >/dev/null 2>&1 &
    pid=$!
    for _ in $(seq 200); do
        xwininfo -root -tree 2>/dev/null | grep -qF "\"$title\"" && break
        sleep 0.1
    done
    sleep 1
    if [ "$draw" = yes ]; then
        # START's centre: frame at 10,5, client area 3 px in and below the
        # 22-px caption, the button at 210,180 in it, 75 x 23.
        xdotool mousemove 260 218 click 1
        sleep 5  # one draw of 5 cycles sleeps 5 s; a redraw takes as long again
        until_still
    fi
    mkdir -p docs
    import -window root -crop 675x280+10+5 +repage docs/screenshot.png
    wineserver -k 2>/dev/null || true
    wait "$pid" 2>/dev/null || true
}
export -f shoot until_still
export draw
scripts/with-xvfb.sh bash -c shoot
echo "docs/screenshot.png: $(identify -format '%wx%h' docs/screenshot.png)"
