#!/usr/bin/env python3
"""Makes the web app's PNG icons from the program's own xico.ico.

With Pillow (Debian: python3-pil). Takes the largest image of the icon (the
deeper of two of one size), scales it with the bicubic (Catmull-Rom) filter,
which Pillow runs on premultiplied alpha, and writes:
  icon-192.png, icon-512.png    the icon as it is, on a transparent ground;
  icon-maskable-512.png         the icon within the central circle, 80 % wide, that
                                every mask keeps, on an opaque ground of the theme colour;
  apple-touch-icon.png          the same at 180 px, for systems that want no alpha.
The bytes depend on the input alone (no time, text or other optional chunk), so
builds stay reproducible.
Usage: python3 assets/web_icons.py ICON OUTPUT_DIR
"""
import io
import math
import os
import struct
import sys

try:
    from PIL import IcoImagePlugin, Image
except ImportError:
    # Debian's Pillow belongs to Debian's Python: another python3 first on PATH lacks it.
    if os.path.realpath(sys.executable) != os.path.realpath("/usr/bin/python3") and os.access("/usr/bin/python3", os.X_OK):
        os.execv("/usr/bin/python3", ["/usr/bin/python3", *sys.argv])
    sys.exit("web_icons.py: needs Pillow (Debian: apt-get install python3-pil)")

THEME = (0x0A, 0x2F, 0x6B)   # the windows' title bars, the manifest's theme_color
SAFE_ZONE = 0.8              # the diameter, as a share of the width, of the circle every mask keeps


class IconError(Exception):
    pass


def size(entry):
    return "%dx%d" % entry["dim"]


def read_ico(path):
    """The icon's largest image (the deeper of two of one size), as RGBA."""
    with open(path, "rb") as file:
        data = file.read()
    try:
        icon = IcoImagePlugin.IcoFile(io.BytesIO(data))
    except SyntaxError:
        raise IconError(f"{path}: not an icon file") from None
    except (IndexError, struct.error):
        raise IconError(f"{path}: broken icon file: its directory is cut short") from None
    if not icon.entry:
        raise IconError(f"{path}: broken icon file: it holds no image")
    # Its entries come largest first; each must lie whole within the file.
    for entry in icon.entry:
        if entry["offset"] + entry["size"] > len(data):
            raise IconError(f"{path}: truncated icon file: its {size(entry)} image lies past the end")
    try:
        image = icon.frame(0)
        image.load()
        return image.convert("RGBA")
    except (OSError, SyntaxError, ValueError, IndexError, EOFError, struct.error) as error:
        raise IconError(f"{path}: broken icon file: its {size(icon.entry[0])} image: {error}") from None


def content_radius(image):
    """How far from the centre the image's visible pixels reach, in its own pixels."""
    width, height = image.size
    alpha = image.getchannel("A").load()
    reach = 0.0
    for y in range(height):
        for x in range(width):
            if alpha[x, y]:
                # The pixel's far corner.
                reach = max(reach, math.hypot(abs(x + 0.5 - width / 2) + 0.5, abs(y + 0.5 - height / 2) + 0.5))
    return reach


def scaled(image, size):
    return image.resize((size, size), Image.Resampling.BICUBIC)


def on_ground(image, size, ground):
    """The icon scaled so that all it shows lies within the circle that every mask keeps,
    in the middle of an opaque square of ground colour."""
    # One source pixel more for the filter's spread, so that not even the soft rim is cut.
    reach = content_radius(image) + 1
    inner = min(size, int(size * SAFE_ZONE / 2 * max(image.size) / reach / 2) * 2)
    margin = (size - inner) // 2
    out = Image.new("RGBA", (size, size), ground + (255,))
    out.alpha_composite(scaled(image, inner), (margin, margin))
    return out


def save_png(image, path):
    """An 8-bit RGBA PNG of header, image data and end: no time, text or colour-profile chunk."""
    image = image.convert("RGBA")
    image.info = {}
    image.save(path, "PNG", compress_level=9)


def run(program, outputs):
    """The command line of an icon script: reads ICON, writes into OUTPUT_DIR each
    picture that outputs(image) names, and ends the process."""
    if len(sys.argv) != 3:
        sys.stderr.write(f"usage: {program} ICON OUTPUT_DIR\n")
        sys.exit(2)
    try:
        image = read_ico(sys.argv[1])
        os.makedirs(sys.argv[2], exist_ok=True)
        for name, picture in outputs(image).items():
            save_png(picture, os.path.join(sys.argv[2], name))
    except (IconError, OSError) as error:
        sys.stderr.write(f"{program}: {error}\n")
        sys.exit(1)
    sys.exit(0)


if __name__ == "__main__":
    run("web_icons.py", lambda image: {
        "icon-192.png": scaled(image, 192),
        "icon-512.png": scaled(image, 512),
        "icon-maskable-512.png": on_ground(image, 512, THEME),
        "apple-touch-icon.png": on_ground(image, 180, THEME),
    })
