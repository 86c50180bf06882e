#!/usr/bin/env python3
"""Draws the program's icon, a red Lotto ball showing 90, into xico.ico.

Each size is drawn on its own pixel grid; Pillow (Debian: python3-pil) writes
them into the icon file as PNG images, which Windows reads since Vista, as do
Wine and Qt. The committed xico.ico holds the very same pixels as 32-bit BMP
(DIB) entries with AND masks, written before Pillow did this (Pillow's own BMP
entries lack the mask, and Wine then shows no icon); tests/e2e-windows/icon_test.sh
reads that form directly, so it must learn PNG before xico.ico is remade.
Usage: python3 assets/make_icon.py [output]   (default: assets/xico.ico)
"""
import math
import os
import sys

try:
    from PIL import Image
except ImportError:
    # Debian's Pillow belongs to Debian's Python: another python3 first on PATH lacks it.
    if os.path.realpath(sys.executable) != os.path.realpath("/usr/bin/python3") and os.access("/usr/bin/python3", os.X_OK):
        os.execv("/usr/bin/python3", ["/usr/bin/python3", *sys.argv])
    sys.exit("make_icon.py: needs Pillow (Debian: apt-get install python3-pil)")

SIZES = (16, 32, 48)
SUPERSAMPLE = 4

LIGHT_RED = (250, 80, 70)
DARK_RED = (120, 10, 16)
WHITE = (255, 255, 255)
INK = (20, 20, 20)

# 3x5 digit shapes; only the two digits the ball shows.
DIGITS = {
    "9": ("###", "#.#", "###", "..#", "###"),
    "0": ("###", "#.#", "#.#", "#.#", "###"),
}
NUMBER = "90"


def mix(a, b, t):
    return tuple(x + (y - x) * t for x, y in zip(a, b))


def ink_at(x, y, size):
    """True where the number's ink covers pixel-space point (x, y).

    The digits sit on whole pixels so that they stay crisp at 16x16."""
    cell = max(1, size // 16)
    columns = 4 * len(NUMBER) - 1       # 3 columns a digit, 1 between
    left = (size - columns * cell) // 2
    top = (size - 5 * cell) // 2
    col = math.floor((x - left) / cell)
    row = math.floor((y - top) / cell)
    if not (0 <= col < columns and 0 <= row < 5):
        return False
    digit, within = divmod(col, 4)
    return within < 3 and DIGITS[NUMBER[digit]][row][within] == "#"


def sample(x, y, size):
    """Colour and coverage of one sub-pixel sample; x, y in pixel units."""
    centre = size / 2
    radius = size / 2 - 0.25
    dx, dy = (x - centre) / radius, (y - centre) / radius
    r = math.hypot(dx, dy)
    if r > 1:
        return (0, 0, 0), 0.0
    if r <= 0.66:
        return (INK if ink_at(x, y, size) else WHITE), 1.0
    # Lit from the top left: bright near the highlight, dark at the far rim.
    light = math.hypot(dx + 0.45, dy + 0.45) / 1.45
    return mix(LIGHT_RED, DARK_RED, max(0.0, min(1.0, light)) ** 1.5), 1.0


def render(size):
    """The ball at size x size as RGBA, straight (not premultiplied) alpha."""
    pixels = bytearray()
    n = SUPERSAMPLE
    for py in range(size):
        for px in range(size):
            total = [0.0, 0.0, 0.0]
            cover = 0.0
            for sy in range(n):
                for sx in range(n):
                    colour, a = sample(px + (sx + 0.5) / n, py + (sy + 0.5) / n, size)
                    cover += a
                    for i in range(3):
                        total[i] += colour[i] * a
            alpha = round(255 * cover / (n * n))
            if alpha == 0:
                pixels += bytes(4)
                continue
            pixels += bytes([*(round(c / cover) for c in total), alpha])
    return Image.frombytes("RGBA", (size, size), bytes(pixels))


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    target = sys.argv[1] if len(sys.argv) > 1 else os.path.join(here, "xico.ico")
    images = [render(size) for size in SIZES]
    # Each size drawn on its own pixel grid, not scaled down from the largest.
    images[-1].save(target, format="ICO", sizes=[(size, size) for size in SIZES], append_images=images[:-1])


if __name__ == "__main__":
    main()
