#!/usr/bin/env bash
# At 96 dpi the program's three windows show the same pixels as before the
# program scaled itself: captured now and compared with the captures kept in
# pixels-96dpi/, the client areas of the main window as it opens (main.png) and
# of HELP (help.png) and DONAZIONI (donazioni.png) as they open over it, as
# the program showed them when it was made for 96 dpi only.
# The caret does not blink in this prefix, so HELP's text area looks the same
# at every look.
# Usage: same_pixels_test.sh E2E_TESTS_EXE PROGRAM_EXE PREFIX [--write-references]
#   (needs DISPLAY and Wine; --write-references saves the captures as the references)
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
e2e=$(realpath "$1") program=$(realpath "$2") prefix=$(realpath -m "$3") write=${4:-}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cp "$program" "$work/estrazia.exe"
cp "$here/../../assets/xico.ico" "$work/"

"$here/at_dpi.sh" 96 "$prefix" bash -c '
    wine reg add "HKCU\Control Panel\Desktop" /v CursorBlinkRate /t REG_SZ /d -1 /f >/dev/null 2>&1
    wineserver -w
    wine "$1" --capture "$(winepath -w "$2/estrazia.exe")" "$(winepath -w "$2")"' capture "$e2e" "$work"

if [ "$write" = --write-references ]; then
    for name in main help donazioni; do
        /usr/bin/python3 -c 'import sys; from PIL import Image; Image.open(sys.argv[1]).save(sys.argv[2], optimize=True)' \
            "$work/$name.bmp" "$here/pixels-96dpi/$name.png"
    done
    echo "references written to $here/pixels-96dpi"
    exit 0
fi

/usr/bin/python3 - "$work" "$here/pixels-96dpi" <<'PY'
import sys
from PIL import Image, ImageChops
captured, reference = sys.argv[1], sys.argv[2]
failures = 0
for name in ("main", "help", "donazioni"):
    now = Image.open(f"{captured}/{name}.bmp").convert("RGB")
    before = Image.open(f"{reference}/{name}.png").convert("RGB")
    if now.size != before.size:
        print(f"FAIL: {name}: {now.size[0]}x{now.size[1]}, before {before.size[0]}x{before.size[1]}")
        failures += 1
        continue
    box = ImageChops.difference(now, before).getbbox()
    if box is None:
        print(f"PASS: {name}: {now.size[0]}x{now.size[1]}, every pixel as before")
    else:
        differing = sum(1 for a, b in zip(now.getdata(), before.getdata()) if a != b)
        print(f"FAIL: {name}: {differing} pixels differ, within {box}")
        failures += 1
sys.exit(1 if failures else 0)
PY
