#!/usr/bin/env bash
# Draws the icon again from assets/icon.svg, as `make icons` does, into a
# scratch folder: every picture, xico.ico and docs/icons.png must come out
# byte for byte as committed. So each is what the drawing gives today, and
# drawing it twice gives the same bytes (no time or text in any file).
# Usage: tests/icons/redraw_test.sh
set -euo pipefail
cd "$(dirname "$0")/../.."
scripts/install-deps.sh icons
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

python3 assets/make_icons.py "$work"
failures=0
drawn=$(cd "$work" && find assets docs -type f | sort)
committed=$( (find assets/icons -type f; echo assets/xico.ico; echo docs/icons.png) | sort)
if [ "$drawn" != "$committed" ]; then
    echo "FAIL: the drawing gives $(wc -l <<<"$drawn") files, $(wc -l <<<"$committed") are committed:"
    diff <(echo "$committed") <(echo "$drawn") | sed -n 's/^[<>] /  /p'
    failures=1
fi
for file in $drawn; do
    cmp -s "$work/$file" "$file" || { echo "FAIL: $file is not what assets/icon.svg draws (make icons)"; failures=1; }
done
[ "$failures" -eq 0 ] && echo "ok: assets/icon.svg draws the committed $(wc -l <<<"$drawn") files byte for byte"
[ "$failures" -eq 0 ]
