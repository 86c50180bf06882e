#!/usr/bin/env python3
"""Draws every picture of the program's icon from its one drawing, icon.svg.

Each size is drawn at that size by librsvg (rsvg-convert), never scaled from
another picture. At 32 px and less the drawing's "90" would blur, so those
sizes show the ball as drawn with the number set on whole pixels by hand
(NUMBER below). Writes, under the project's folder:
  assets/icons/N.png              the ball on a transparent ground, N = each size icon_sizes.txt names;
  assets/icons/maskable-512.png   the ball within the circle every mask keeps (80 %
  assets/icons/touch-180.png      of the width), on an opaque square of the theme colour;
  assets/xico.ico                 icon_sizes.txt's windows sizes: up to 32 px as
                                  32-bit bitmaps with masks (which Wine needs), the
                                  larger as PNG, as Windows reads them since Vista;
  docs/icons.png                  the contact sheet of them all (icon_sheet.py).
The touch icon, which Firefox fetches on every first visit of the site, is
kept to TOUCH_COLOURS colours chosen by libimagequant (which Debian's Pillow
carries): the same to the eye at a third of the bytes. The PNG files are
squeezed losslessly by zopflipng and carry no time or text chunk, so the same
drawing always gives the same bytes. Needs Debian's librsvg2-bin, zopfli,
icoutils and python3-pil (scripts/install-deps.sh icons).
Usage: python3 assets/make_icons.py [PROJECT_DIR]   (default: this project; make icons)
"""
import concurrent.futures
import io
import os
import subprocess
import sys
import tempfile
import xml.etree.ElementTree as ElementTree

try:
    from PIL import Image
except ImportError:
    # Debian's Pillow belongs to Debian's Python: another python3 first on PATH lacks it.
    if os.path.realpath(sys.executable) != os.path.realpath("/usr/bin/python3") and os.access("/usr/bin/python3", os.X_OK):
        os.execv("/usr/bin/python3", ["/usr/bin/python3", *sys.argv])
    sys.exit("make_icons.py: needs Pillow (Debian: apt-get install python3-pil)")
sys.dont_write_bytecode = True  # no __pycache__ left in the source tree
import icon_sizes  # noqa: E402  beside this script

HERE = os.path.dirname(os.path.abspath(__file__))
DRAWING = os.path.join(HERE, "icon.svg")
SVG_NAMESPACE = "http://www.w3.org/2000/svg"

BITMAPS = 32  # px and less: xico.ico's images stored as bitmaps with masks, the larger as PNG
THEME = (0x0A, 0x2F, 0x6B)  # the windows' title bars, the web manifest's theme_color
# (side, the ball's diameter): the ball's edge stays within 80 % of the width, and on whole pixels.
ON_GROUND = {"maskable-512.png": (512, 400), "touch-180.png": (180, 140)}
# The ball's shading holds about 1000 colours; 72 differ from them by 0.46 of 255 on average.
TOUCH_COLOURS = 72
# Every size some surface asks for: Windows' icon, the hicolor theme, the Store's logos, the web app.
SIZES = tuple(icon_sizes.every_size())
ICON_BITMAPS = tuple(size for size in icon_sizes.surfaces()["windows"] if size <= BITMAPS)
ICON_PNGS = tuple(size for size in icon_sizes.surfaces()["windows"] if size > BITMAPS)

INK = (20, 20, 20)
# "90" fitted to each small size: '#' ink, '+' half ink, '.' the label's white.
NUMBER = {
    16: ("###.###",
         "#.#.#.#",
         "###.#.#",
         "..#.#.#",
         "###.###"),
    20: ("+###+.+###+",
         "##.##.##.##",
         "+####.##.##",
         "...##.##.##",
         "##.##.##.##",
         "+###+.+###+"),
    22: ("+###+.+###+",
         "##.##.##.##",
         "##.##.##.##",
         "+####.##.##",
         "...##.##.##",
         "##.##.##.##",
         "+###+.+###+"),
    24: ("+###+..+###+",
         "##.##..##.##",
         "##.##..##.##",
         "+####..##.##",
         "...##..##.##",
         "...##..##.##",
         "##.##..##.##",
         "+###+..+###+"),
    32: ("+####+..+####+",
         "######..######",
         "##..##..##..##",
         "##..##..##..##",
         "##..##..##..##",
         "+#####..##..##",
         "....##..##..##",
         "##..##..##..##",
         "######..######",
         "+####+..+####+"),
}


def render(svg, size):
    """The SVG text drawn at size x size by librsvg, as RGBA."""
    png = subprocess.run(["rsvg-convert", "--width", str(size), "--height", str(size), "--format", "png"],
                         input=svg, capture_output=True, check=True).stdout
    return Image.open(io.BytesIO(png)).convert("RGBA")


def without_number(svg):
    """The drawing less its vector number, for the sizes that carry a fitted one."""
    ElementTree.register_namespace("", SVG_NAMESPACE)
    root = ElementTree.fromstring(svg)
    for parent in root.iter():
        for child in list(parent):
            if child.get("id") == "number":
                parent.remove(child)
    return ElementTree.tostring(root)


def with_fitted_number(image, rows):
    """The fitted number set in the middle of the image, on whole pixels."""
    size = image.width
    left = (size - len(rows[0])) // 2
    top = (size - len(rows)) // 2
    pixels = image.load()
    for y, row in enumerate(rows):
        for x, mark in enumerate(row):
            if mark == ".":
                continue
            share = 1.0 if mark == "#" else 0.5
            old = pixels[left + x, top + y]
            pixels[left + x, top + y] = tuple(round(o + (i - o) * share) for o, i in zip(old[:3], INK)) + (old[3],)
    return image


def on_ground(ball, side):
    out = Image.new("RGBA", (side, side), THEME + (255,))
    margin = (side - ball.width) // 2
    out.alpha_composite(ball, (margin, margin))
    return out


def in_few_colours(image, colours):
    """The opaque image as a palette of at most colours, the shading kept smooth by libimagequant."""
    return image.convert("RGB").quantize(colours, method=Image.Quantize.LIBIMAGEQUANT)


def squeeze(pictures, folder, scratch):
    """Each picture as a losslessly squeezed PNG of image data alone (no time, text or
    colour-profile chunk), one zopflipng per processor at a time."""
    def one(name):
        plain = os.path.join(scratch, name)
        pictures[name].save(plain, "PNG")
        subprocess.run(["zopflipng", "-y", plain, os.path.join(folder, name)], check=True, stdout=subprocess.DEVNULL)
    for name in pictures:
        if os.path.exists(os.path.join(folder, name)):
            os.remove(os.path.join(folder, name))  # zopflipng keeps an existing output that is smaller
    with concurrent.futures.ThreadPoolExecutor(os.cpu_count()) as pool:
        list(pool.map(one, pictures))


def main():
    root = os.path.abspath(sys.argv[1]) if len(sys.argv) > 1 else os.path.dirname(HERE)
    with open(DRAWING, "rb") as f:
        drawing = f.read()
    bare = without_number(drawing)
    pictures = {}
    for size in SIZES:
        fitted = NUMBER.get(size)
        pictures["%d.png" % size] = with_fitted_number(render(bare, size), fitted) if fitted else render(drawing, size)
    for name, (side, diameter) in ON_GROUND.items():
        pictures[name] = on_ground(render(drawing, diameter), side)
    pictures["touch-180.png"] = in_few_colours(pictures["touch-180.png"], TOUCH_COLOURS)
    icons = os.path.join(root, "assets", "icons")
    os.makedirs(icons, exist_ok=True)
    with tempfile.TemporaryDirectory() as scratch:
        squeeze(pictures, icons, scratch)
    command = ["icotool", "--create", "--output", os.path.join(root, "assets", "xico.ico")]
    command += [os.path.join(icons, "%d.png" % size) for size in ICON_BITMAPS]
    command += ["--raw=" + os.path.join(icons, "%d.png" % size) for size in ICON_PNGS]
    subprocess.run(command, check=True)
    os.makedirs(os.path.join(root, "docs"), exist_ok=True)
    sheet = os.path.join(root, "docs", "icons.png")
    subprocess.run([sys.executable, os.path.join(HERE, "icon_sheet.py"), icons, sheet], check=True)


if __name__ == "__main__":
    main()
