#!/usr/bin/env python3
"""Draws the program's icon, a red Lotto ball showing 90, into xico.ico.

Standard library only. Each size is a 32-bit BMP (DIB) entry with its alpha
channel and AND mask, the form that every icon loader of the system reads.
Usage: python3 assets/make_icon.py [output]   (default: assets/xico.ico)
"""
import math
import os
import struct
import sys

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
    """Rows top to bottom of (b, g, r, a) pixels, straight (not premultiplied) alpha."""
    rows = []
    n = SUPERSAMPLE
    for py in range(size):
        row = []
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
                row.append((0, 0, 0, 0))
                continue
            r, g, b = (round(c / cover) for c in total)
            row.append((b, g, r, alpha))
        rows.append(row)
    return rows


def dib_entry(size):
    rows = render(size)
    header = struct.pack("<IiiHHIIiiII", 40, size, size * 2, 1, 32, 0, 0, 0, 0, 0, 0)
    colour = b"".join(bytes(p) for row in reversed(rows) for p in row)
    mask_stride = ((size + 31) // 32) * 4
    mask = bytearray()
    for row in reversed(rows):
        bits = bytearray(mask_stride)
        for x, p in enumerate(row):
            if p[3] == 0:
                bits[x // 8] |= 0x80 >> (x % 8)
        mask += bits
    return header + colour + bytes(mask)


def icon_file(sizes):
    entries = [dib_entry(s) for s in sizes]
    out = struct.pack("<HHH", 0, 1, len(sizes))
    offset = 6 + 16 * len(sizes)
    for size, data in zip(sizes, entries):
        out += struct.pack("<BBBBHHII", size % 256, size % 256, 0, 0, 1, 32, len(data), offset)
        offset += len(data)
    return out + b"".join(entries)


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    target = sys.argv[1] if len(sys.argv) > 1 else os.path.join(here, "xico.ico")
    with open(target, "wb") as f:
        f.write(icon_file(SIZES))


if __name__ == "__main__":
    main()
