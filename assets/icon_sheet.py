#!/usr/bin/env python3
"""The icon's contact sheet, docs/icons.png: every picture of it side by side
at its own size, on a light and on a dark ground, and the hand-fitted small
sizes magnified four times, pixel for pixel.
Usage: python3 assets/icon_sheet.py ICONS_DIR OUTPUT.png   (Debian: python3-pil)
"""
import os
import sys

sys.dont_write_bytecode = True  # no __pycache__ left in the source tree
import icon_sizes  # noqa: E402  beside this script

try:
    from PIL import Image, ImageDraw, ImageFont
except ImportError:
    # Debian's Pillow belongs to Debian's Python: another python3 first on PATH lacks it.
    if os.path.realpath(sys.executable) != os.path.realpath("/usr/bin/python3") and os.access("/usr/bin/python3", os.X_OK):
        os.execv("/usr/bin/python3", ["/usr/bin/python3", *sys.argv])
    sys.exit("icon_sheet.py: needs Pillow (Debian: apt-get install python3-pil)")

# Every size but the two largest, which stand in LARGE with the pictures on a ground.
SMALL = tuple(size for size in icon_sizes.every_size() if size < 256)
LARGE = ("256.png", "512.png", "maskable-512.png", "touch-180.png")
MAGNIFIED = (16, 20, 22, 24, 32)
GAP = 24
LABEL = 18
LIGHT = (255, 255, 255, 255)
DARK = (32, 32, 32, 255)


def row(pictures, ground, ink):
    """The pictures side by side, bottoms aligned, each named beneath."""
    height = max(picture.height for _, picture in pictures) + LABEL + GAP
    width = sum(picture.width for _, picture in pictures) + GAP * (len(pictures) + 1)
    out = Image.new("RGBA", (width, height), ground)
    draw = ImageDraw.Draw(out)
    font = ImageFont.load_default()
    x = GAP
    for name, picture in pictures:
        top = height - LABEL - picture.height - GAP // 2
        out.alpha_composite(picture.convert("RGBA"), (x, top))
        draw.text((x, height - LABEL - GAP // 2 + 4), name, fill=ink, font=font)
        x += picture.width + GAP
    return out


def main():
    if len(sys.argv) != 3:
        sys.exit("usage: icon_sheet.py ICONS_DIR OUTPUT.png")
    folder, target = sys.argv[1:]
    load = lambda name: Image.open(os.path.join(folder, name))  # noqa: E731
    small = [(str(size), load("%d.png" % size)) for size in SMALL]
    rows = [row(small, LIGHT, DARK), row(small, DARK, LIGHT),
            row([(name[:-4], load(name)) for name in LARGE], LIGHT, DARK),
            row([("%d x4" % size, load("%d.png" % size).resize((4 * size, 4 * size), Image.Resampling.NEAREST))
                 for size in MAGNIFIED], LIGHT, DARK)]
    sheet = Image.new("RGBA", (max(r.width for r in rows), sum(r.height for r in rows)), LIGHT)
    y = 0
    for r in rows:
        sheet.alpha_composite(r, (0, y))
        y += r.height
    sheet.convert("RGB").save(target, "PNG", optimize=True)


if __name__ == "__main__":
    main()
