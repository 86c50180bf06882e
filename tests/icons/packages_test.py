"""Every picture of the icon that the packages and the site carry, read back
from the packages by readers of the tests' own (Pillow, icoutils, cairosvg),
never by the code that draws them. Checks, each one reported:
  - xico.ico, the same bytes in every package (the site shows assets/icon.svg
    itself instead, and carries no xico.ico): 16, 20, 24, 32, 40, 48, 64 and
    256 px, up to 32 px as 32-bit bitmaps with masks, the larger as PNG, the
    256 px one listed with width and height bytes 0;
  - estrazia.exe: its first icon group holds xico.ico's images byte for byte;
    less its icon resources it stays within 256 KiB, and they under 48 KB;
  - the .deb's hicolor icons, the MSIX's logos and the web app's icons: each
    of its size, and the .deb's scalable icon is assets/icon.svg itself;
  - sharpness: from 44 px up, the ball's rim falls from 90 % to 10 % coverage
    within 2 px (the median over rays from the centre, rim.py);
  - no drift: each picture against assets/icon.svg drawn at its size by
    cairosvg; at 32 px and less the ring alike, and a hand-fitted number where
    the drawing's stands, in two digits;
  - no chunk but image data in any PNG: no time or text to differ between builds.
Usage: packages_test.py WINDOWS.zip STORE.msix LINUX.deb WEB.zip
Needs Debian's python3 with python3-pil and python3-cairosvg, and icoutils.
"""
import functools
import hashlib
import io
import math
import os
import re
import struct
import subprocess
import sys
import tarfile
import tempfile
import zipfile

sys.dont_write_bytecode = True  # no __pycache__ left in the source tree
HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "support"))
sys.path.insert(0, os.path.join(HERE, "..", "..", "assets"))
import cairosvg  # noqa: E402
from PIL import Image, ImageChops, ImageStat  # noqa: E402

import pe  # noqa: E402
import rim  # noqa: E402
from checks import check, failures  # noqa: E402
import icon_sizes  # noqa: E402

DRAWING = os.path.join(HERE, "..", "..", "assets", "icon.svg")
ICO_SIZES = sorted(icon_sizes.surfaces()["windows"])
HICOLOR_SIZES = sorted(icon_sizes.surfaces()["hicolor"])
LOGOS = {"Assets/Square44x44Logo.png": 44, "Assets/StoreLogo.png": 50, "Assets/Square150x150Logo.png": 150}
WEB = {"icon-192.png": 192, "icon-512.png": 512, "icon-maskable-512.png": 512, "apple-touch-icon.png": 180}
SHARP = 2.0            # px, the widest rim a picture from 44 px up may have
HAND_FITTED = 32       # px and less: the number is fitted to the pixels by hand
BITMAPS = 32           # px and less: xico.ico's images stored as bitmaps, the larger as PNG
RT_ICON, RT_GROUP_ICON = 3, 14
IMAGE_CHUNKS = {b"IHDR", b"PLTE", b"tRNS", b"IDAT", b"IEND"}


# --- reading the packages ------------------------------------------------------------------

def zip_files(path):
    with zipfile.ZipFile(path) as archive:
        return {name: archive.read(name) for name in archive.namelist()}


def deb_files(path):
    data = subprocess.run(["dpkg-deb", "--fsys-tarfile", path], capture_output=True, check=True).stdout
    with tarfile.open(fileobj=io.BytesIO(data)) as archive:
        return {member.name[2:]: archive.extractfile(member).read()
                for member in archive.getmembers() if member.isfile()}


def png_chunks(data):
    kinds, at = [], 8
    while at + 8 <= len(data):
        length, kind = struct.unpack_from(">I4s", data, at)
        kinds.append(kind)
        at += 12 + length
    return kinds


def ico_entries(data):
    """(width byte, height byte, bit count, image bytes) of each directory entry."""
    _, kind, count = struct.unpack_from("<HHH", data)
    entries = []
    for i in range(count):
        width, height, _, _, _, bits, size, offset = struct.unpack_from("<BBBBHHII", data, 6 + 16 * i)
        entries.append((width, height, bits, data[offset:offset + size]))
    return entries


def ico_images(data, scratch):
    """Each image of an icon file as icoutils decodes it, by side, largest last."""
    path = os.path.join(scratch, "icon.ico")
    with open(path, "wb") as f:
        f.write(data)
    out = os.path.join(scratch, "images")
    os.makedirs(out, exist_ok=True)
    subprocess.run(["icotool", "--extract", "--output", out, path], check=True)
    images = {}
    for name in os.listdir(out):
        image = Image.open(os.path.join(out, name))
        image.load()
        images[image.width] = image
    return dict(sorted(images.items()))


# --- the checks ----------------------------------------------------------------------------------

def check_ico(data, scratch):
    entries = ico_entries(data)
    sides = [256 if width == 0 else width for width, _, _, _ in entries]
    check(sorted(sides) == ICO_SIZES, "xico.ico holds %s px" % sides)
    for width, height, bits, image in entries:
        side = 256 if width == 0 else width
        if image[:8] == b"\x89PNG\r\n\x1a\n":
            ihdr = struct.unpack_from(">II", image, 16)
            check(side > BITMAPS and ihdr == (side, side) and (width, height) == (side % 256, side % 256),
                  "xico.ico's %d px image: PNG of %dx%d, listed as %dx%d" % (side, *ihdr, width, height))
        else:
            header, w, h, _, depth = struct.unpack_from("<IiiHH", image)
            mask = (side + 31) // 32 * 4 * side
            check(side <= BITMAPS and (header, w, h, depth, bits) == (40, side, 2 * side, 32, 32)
                  and len(image) == 40 + 4 * side * side + mask,
                  "xico.ico's %d px image: a 32-bit bitmap with its mask (%d bytes)" % (side, len(image)))
    path = os.path.join(scratch, "listed.ico")
    with open(path, "wb") as f:
        f.write(data)
    listed = subprocess.run(["icotool", "--list", path], capture_output=True, text=True, check=True).stdout
    check(re.findall(r"--width=(\d+) --height=\1 --bit-depth=32", listed) == [str(s) for s in sides],
          "icotool lists xico.ico's images, each at 32 bits")


def check_exe(program, ico, scratch):
    path = os.path.join(scratch, "estrazia.exe")
    with open(path, "wb") as f:
        f.write(program)
    listed = subprocess.run(["wrestool", "--list", path], capture_output=True, text=True, check=True).stdout
    groups = re.findall(r"--type=14 --name=(\S+)", listed)
    check(groups[:1] == ["1"], "estrazia.exe's first icon group is 1: %s" % groups)
    group = subprocess.run(["wrestool", "--extract", "--type=14", "--name=1", path],
                           capture_output=True, check=True).stdout
    got = [(w, h, image) for w, h, _, image in ico_entries(group)] if group else []
    want = [(w, h, image) for w, h, _, image in ico_entries(ico)]
    check(got == want, "estrazia.exe's icon holds xico.ico's %d images, byte for byte (it holds %d)"
          % (len(want), len(got)))
    exe = pe.PeFile(path)
    icons = sum(len(blob) for kind in (RT_ICON, RT_GROUP_ICON) for blob in exe.resources(kind))
    check(icons < 48000, "its icon resources: %d bytes, under 48 KB" % icons)
    check(len(program) - icons <= 256 * 1024,
          "estrazia.exe less its icon resources: %d bytes, within 256 KiB" % (len(program) - icons))


def master(side):
    png = cairosvg.svg2png(url=DRAWING, output_width=side, output_height=side)
    return Image.open(io.BytesIO(png)).convert("RGBA")


def difference(picture, reference, where=None):
    """Mean and largest difference of premultiplied channels (0 to 255), within the mask where."""
    channels = ImageChops.difference(picture.convert("RGBa"), reference.convert("RGBa")).split()
    largest = functools.reduce(ImageChops.lighter, channels)
    if where is not None:
        largest = ImageChops.multiply(largest, where)
    return ImageStat.Stat(largest, where).mean[0], largest.getextrema()[1]


def ink_box(image, within):
    """Bounding box of the dark pixels inside the radius within, and the ink-free columns inside it."""
    pixels, side = image.load(), image.width
    ink = [(x, y) for y in range(side) for x in range(side)
           if math.hypot(x + 0.5 - side / 2, y + 0.5 - side / 2) < within
           and pixels[x, y][3] == 255 and sum(pixels[x, y][:3]) < 3 * 128]
    if not ink:
        return None, []
    xs, ys = [x for x, _ in ink], [y for _, y in ink]
    columns = set(xs)
    return (min(xs), min(ys), max(xs) + 1, max(ys) + 1), [x for x in range(min(xs), max(xs)) if x not in columns]


def check_drift(name, picture):
    side = picture.width
    picture = picture.convert("RGBA")
    corner = picture.getpixel((0, 0))
    if corner[3] == 255:
        # On a ground of its own: the ball is what differs from the ground, the
        # drawing drawn at the size whose ball spans as much, in the middle.
        ground = Image.new("RGBA", picture.size, corner)
        box = ImageChops.difference(picture, ground).convert("L").point(lambda v: 255 if v > 8 else 0).getbbox()
        spans = master(1000).getchannel("A").point(lambda v: 255 if v > 8 else 0).getbbox()
        ball = round((box[2] - box[0]) * 1000 / (spans[2] - spans[0]))
        candidates = []
        for drawn in (ball - 1, ball, ball + 1):
            reference = ground.copy()
            reference.alpha_composite(master(drawn), ((side - drawn) // 2, (side - drawn) // 2))
            candidates.append((difference(picture, reference)[0], drawn, reference))
        _, ball, reference = min(candidates, key=lambda c: c[:2])
        name += " (a ball of %d px on its ground)" % ball
    else:
        reference = master(side)
    if side > HAND_FITTED:
        mean, largest = difference(picture, reference)
        check(mean < 0.5 and largest < 64, "%s matches the drawing at %d px (mean difference %.2f, largest %d)"
              % (name, side, mean, largest))
        return
    # The label is the drawing's white disc: the ring round it must be the drawing's own.
    pixels = reference.load()
    label = max(math.hypot(x + 0.5 - side / 2, y + 0.5 - side / 2) for y in range(side) for x in range(side)
                if pixels[x, y] == (255, 255, 255, 255))
    ring = Image.new("L", picture.size)
    ring.putdata([255 if math.hypot(x + 0.5 - side / 2, y + 0.5 - side / 2) > label + 1 else 0
                  for y in range(side) for x in range(side)])
    mean, largest = difference(picture, reference, ring)
    want, _ = ink_box(reference, label - 1)
    got, gaps = ink_box(picture, label - 1)
    check(mean < 1.5 and largest < 48 and got is not None and gaps
          and all(abs(a - b) <= 1 for a, b in zip(got, want)),
          "%s: the drawing's ring at %d px (mean difference %.2f, largest %d), a number in two parts at %s "
          "where the drawing's stands at %s" % (name, side, mean, largest, got, want))


def check_sharp(name, picture):
    width = rim.rim_width(picture)
    check(width <= SHARP, "%s: the rim falls from 90 %% to 10 %% in %.2f px" % (name, width))


def main():
    if len(sys.argv) != 5:
        sys.exit("usage: packages_test.py WINDOWS.zip STORE.msix LINUX.deb WEB.zip")
    windows, store, web = zip_files(sys.argv[1]), zip_files(sys.argv[2]), zip_files(sys.argv[4])
    deb = deb_files(sys.argv[3])
    ico = windows["xico.ico"]
    copies = {"the MSIX": store.get("xico.ico"), "the .deb": deb.get("usr/libexec/estrazia/xico.ico")}
    check(all(copy == ico for copy in copies.values()), "the same xico.ico in the zip, the MSIX and the .deb")
    # The site's icon is the drawing itself, which every engine takes at any size.
    with open(DRAWING, "rb") as f:
        check(web.get("icon.svg") == f.read() and "xico.ico" not in web, "the site's icon is assets/icon.svg, alone")
    check(b'<link rel="icon" href="icon.svg" type="image/svg+xml"' in web["index.html"], "the site's favicon is icon.svg")

    hicolor = {int(m.group(1)): (path, data) for path, data in deb.items()
               for m in [re.fullmatch(r"usr/share/icons/hicolor/(\d+)x\1/apps/[^/]+\.png", path)] if m}
    check(sorted(hicolor) == HICOLOR_SIZES, "the .deb's hicolor icons: %s px" % sorted(hicolor))
    scalable = [data for path, data in deb.items()
                if re.fullmatch(r"usr/share/icons/hicolor/scalable/apps/[^/]+\.svg", path)]
    with open(DRAWING, "rb") as f:
        check(scalable == [f.read()], "the .deb's scalable icon is assets/icon.svg")

    with tempfile.TemporaryDirectory() as scratch:
        check_ico(ico, scratch)
        check_exe(windows["estrazia.exe"], ico, scratch)
        pictures = [("xico.ico's %d px" % side, image) for side, image in ico_images(ico, scratch).items()]
        files = [("the .deb's %s" % path, data, side) for side, (path, data) in sorted(hicolor.items())]
        files += [("the MSIX's %s" % name, store.get(name, b""), side) for name, side in LOGOS.items()]
        files += [("the site's %s" % name, web.get(name, b""), side) for name, side in WEB.items()]
        files += [("xico.ico's %d px" % (256 if w == 0 else w), image, 256 if w == 0 else w)
                  for w, _, _, image in ico_entries(ico) if image[:4] == b"\x89PNG"]
        for name, data, side in files:
            image = Image.open(io.BytesIO(data))
            check(image.size == (side, side) and set(png_chunks(data)) <= IMAGE_CHUNKS, "%s: %dx%d, chunks %s"
                  % (name, *image.size, b" ".join(png_chunks(data)).decode("latin-1")))
            if not name.startswith("xico.ico"):
                pictures.append((name, image))
        # One verdict for each picture, however many packages carry it.
        seen = set()
        for name, image in pictures:
            key = (image.size, hashlib.sha256(image.convert("RGBA").tobytes()).digest())
            if key in seen:
                continue
            seen.add(key)
            check_drift(name, image)
            if image.width >= 44:
                check_sharp(name, image)
    print("%d failed" % len(failures) if failures else "ok: every picture of the icon in the packages")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
