#!/usr/bin/env python3
"""Makes the web app's PNG icons from the program's own xico.ico.

Standard library only. Takes the largest image of the icon (a 32-bit DIB with
alpha, a 24-bit one with its AND mask, or a PNG), scales it with a Catmull-Rom
filter on premultiplied alpha, and writes:
  icon-192.png, icon-512.png    the icon as it is, on a transparent ground;
  icon-maskable-512.png         the icon within the central circle, 80 % wide, that
                                every mask keeps, on an opaque ground of the theme colour;
  apple-touch-icon.png          the same at 180 px, for systems that want no alpha.
The bytes depend on the input alone (no time stamps), so builds stay reproducible.
Usage: python3 assets/web_icons.py ICON OUTPUT_DIR
"""
import math
import os
import struct
import sys
import zlib

THEME = (0x0A, 0x2F, 0x6B)   # the windows' title bars, the manifest's theme_color
SAFE_ZONE = 0.8              # the diameter, as a share of the width, of the circle every mask keeps
PNG_SIGNATURE = b"\x89PNG\r\n\x1a\n"


class IconError(Exception):
    pass


# ---- reading ----------------------------------------------------------------
# An image is (width, height, pixels): pixels is a list of rows, each a list of
# (r, g, b, a) tuples with straight (not premultiplied) 8-bit channels.

def read_ico(data):
    if len(data) < 6:
        raise IconError("not an icon file: too short")
    reserved, kind, count = struct.unpack_from("<HHH", data, 0)
    if reserved != 0 or kind != 1 or count == 0:
        raise IconError("not an icon file")
    best = None
    for index in range(count):
        at = 6 + 16 * index
        if at + 16 > len(data):
            raise IconError("icon directory cut short")
        _, _, _, _, _, bits, size, offset = struct.unpack_from("<BBBBHHII", data, at)
        blob = data[offset:offset + size]
        if len(blob) != size:
            raise IconError(f"image {index} lies past the end of the file")
        image = read_png(blob) if blob.startswith(PNG_SIGNATURE) else read_dib(blob)
        # Largest first, then the deeper image of two of the same size.
        key = (image[0] * image[1], bits)
        if best is None or key > best[0]:
            best = (key, image)
    return best[1]


def read_dib(blob):
    if len(blob) < 40:
        raise IconError("bitmap header cut short")
    header, width, double_height, planes, bits, compression = struct.unpack_from("<IiiHHI", blob, 0)
    if header < 40 or compression not in (0, 3):
        raise IconError("unsupported bitmap header or compression")
    if bits not in (24, 32):
        raise IconError(f"unsupported bitmap depth: {bits} bits")
    height = abs(double_height) // 2       # the colour bitmap, then the AND mask
    if width <= 0 or height <= 0:
        raise IconError("empty bitmap")
    colour_stride = (width * bits // 8 + 3) & ~3
    mask_stride = ((width + 31) // 32) * 4
    colour_at = header + (12 if compression == 3 and header == 40 else 0)
    mask_at = colour_at + colour_stride * height
    if mask_at > len(blob):
        raise IconError("bitmap pixels cut short")
    has_mask = mask_at + mask_stride * height <= len(blob)
    step = bits // 8
    rows = []
    any_alpha = False
    for y in range(height):
        source = height - 1 - y            # bottom-up
        line = blob[colour_at + source * colour_stride:]
        row = []
        for x in range(width):
            b, g, r = line[x * step], line[x * step + 1], line[x * step + 2]
            a = line[x * step + 3] if bits == 32 else 255
            any_alpha = any_alpha or (bits == 32 and a != 0)
            row.append([r, g, b, a])
        rows.append(row)
    # A 24-bit image, or a 32-bit one whose alpha is all zero, is cut out by its mask.
    if (bits == 24 or not any_alpha) and has_mask:
        for y in range(height):
            line = blob[mask_at + (height - 1 - y) * mask_stride:]
            for x in range(width):
                transparent = (line[x // 8] >> (7 - x % 8)) & 1
                rows[y][x][3] = 0 if transparent else 255
    elif bits == 32 and not any_alpha:
        for row in rows:
            for pixel in row:
                pixel[3] = 255
    return width, height, [[tuple(pixel) for pixel in row] for row in rows]


def read_png(blob):
    at = len(PNG_SIGNATURE)
    header = None
    palette = b""
    transparency = b""
    compressed = []
    while at + 8 <= len(blob):
        length, kind = struct.unpack_from(">I4s", blob, at)
        body = blob[at + 8:at + 8 + length]
        at += 12 + length
        if kind == b"IHDR":
            header = struct.unpack(">IIBBBBB", body)
        elif kind == b"PLTE":
            palette = body
        elif kind == b"tRNS":
            transparency = body
        elif kind == b"IDAT":
            compressed.append(body)
        elif kind == b"IEND":
            break
    if header is None:
        raise IconError("PNG without a header")
    width, height, depth, colour, _, _, interlace = header
    channels = {0: 1, 2: 3, 3: 1, 4: 2, 6: 4}.get(colour)
    if depth != 8 or channels is None or interlace != 0:
        raise IconError("unsupported PNG: only 8-bit, non-interlaced images")
    raw = zlib.decompress(b"".join(compressed))
    stride = width * channels
    previous = bytearray(stride)
    rows = []
    for y in range(height):
        start = y * (stride + 1)
        line = unfilter(raw[start], bytearray(raw[start + 1:start + 1 + stride]), previous, channels)
        previous = line
        row = []
        for x in range(width):
            p = line[x * channels:(x + 1) * channels]
            if colour == 0:
                row.append((p[0], p[0], p[0], 255))
            elif colour == 2:
                row.append((p[0], p[1], p[2], 255))
            elif colour == 3:
                i = p[0]
                a = transparency[i] if i < len(transparency) else 255
                row.append((palette[3 * i], palette[3 * i + 1], palette[3 * i + 2], a))
            elif colour == 4:
                row.append((p[0], p[0], p[0], p[1]))
            else:
                row.append(tuple(p))
        rows.append(row)
    return width, height, rows


def unfilter(kind, line, previous, step):
    for i in range(len(line)):
        left = line[i - step] if i >= step else 0
        up = previous[i]
        corner = previous[i - step] if i >= step else 0
        if kind == 1:
            line[i] = (line[i] + left) & 255
        elif kind == 2:
            line[i] = (line[i] + up) & 255
        elif kind == 3:
            line[i] = (line[i] + (left + up) // 2) & 255
        elif kind == 4:
            guess = left + up - corner
            pa, pb, pc = abs(guess - left), abs(guess - up), abs(guess - corner)
            line[i] = (line[i] + (left if pa <= pb and pa <= pc else up if pb <= pc else corner)) & 255
        elif kind != 0:
            raise IconError(f"unknown PNG filter {kind}")
    return line


# ---- scaling ----------------------------------------------------------------

def catmull_rom(t):
    t = abs(t)
    if t < 1:
        return 1.5 * t ** 3 - 2.5 * t ** 2 + 1
    if t < 2:
        return -0.5 * t ** 3 + 2.5 * t ** 2 - 4 * t + 2
    return 0.0


def weights(source, target):
    """For each target index, the (source index, weight) pairs that make it."""
    scale = target / source
    stretch = max(1.0, 1.0 / scale)   # a wider filter when shrinking, so nothing aliases
    table = []
    for i in range(target):
        centre = (i + 0.5) / scale - 0.5
        first = math.floor(centre - 2 * stretch) + 1
        last = math.floor(centre + 2 * stretch)
        taps = {}
        for j in range(first, last + 1):
            w = catmull_rom((j - centre) / stretch)
            if w:
                k = min(max(j, 0), source - 1)
                taps[k] = taps.get(k, 0.0) + w
        total = sum(taps.values())
        table.append([(k, w / total) for k, w in sorted(taps.items())])
    return table


def resize(image, size):
    """The image scaled to size x size, as premultiplied float RGBA rows."""
    width, height, pixels = image
    # Premultiplied, so that colour from transparent pixels never bleeds into the edge.
    rows = [[(r * a / 255, g * a / 255, b * a / 255, a) for r, g, b, a in row] for row in pixels]
    across = weights(width, size)
    wide = []
    for row in rows:
        line = []
        for taps in across:
            r = g = b = a = 0.0
            for k, w in taps:
                p = row[k]
                r += p[0] * w
                g += p[1] * w
                b += p[2] * w
                a += p[3] * w
            line.append((r, g, b, a))
        wide.append(line)
    down = weights(height, size)
    result = []
    for taps in down:
        line = []
        for x in range(size):
            r = g = b = a = 0.0
            for k, w in taps:
                p = wide[k][x]
                r += p[0] * w
                g += p[1] * w
                b += p[2] * w
                a += p[3] * w
            # The filter overshoots a little at edges: keep each channel within its alpha.
            a = min(max(a, 0.0), 255.0)
            line.append((min(max(r, 0.0), a), min(max(g, 0.0), a), min(max(b, 0.0), a), a))
        result.append(line)
    return result


def to_straight(rows):
    out = []
    for row in rows:
        line = bytearray()
        for r, g, b, a in row:
            # A pixel whose alpha rounds to nothing keeps no colour either.
            if round(a) == 0:
                line += b"\0\0\0\0"
            else:
                line += bytes((round(r * 255 / a), round(g * 255 / a), round(b * 255 / a), round(a)))
        out.append(bytes(line))
    return out


def content_radius(image):
    """How far from the centre the image's visible pixels reach, in its own pixels."""
    width, height, pixels = image
    reach = 0.0
    for y, row in enumerate(pixels):
        for x, (_, _, _, a) in enumerate(row):
            if a:
                # The pixel's far corner.
                reach = max(reach, math.hypot(abs(x + 0.5 - width / 2) + 0.5, abs(y + 0.5 - height / 2) + 0.5))
    return reach


def on_ground(image, size, ground):
    """The icon scaled so that all it shows lies within the circle that every mask keeps,
    in the middle of an opaque square of ground colour."""
    # One source pixel more for the filter's spread, so that not even the soft rim is cut.
    reach = content_radius(image) + 1
    inner = min(size, int(size * SAFE_ZONE / 2 * max(image[0], image[1]) / reach / 2) * 2)
    margin = (size - inner) // 2
    scaled = resize(image, inner)
    out = []
    for y in range(size):
        line = bytearray()
        for x in range(size):
            r, g, b = ground
            if margin <= y < margin + inner and margin <= x < margin + inner:
                pr, pg, pb, pa = scaled[y - margin][x - margin]
                rest = 1 - pa / 255
                r, g, b = pr + r * rest, pg + g * rest, pb + b * rest
            line += bytes((round(r), round(g), round(b), 255))
        out.append(bytes(line))
    return out


# ---- writing ----------------------------------------------------------------

def filtered(row, previous):
    """The row under the PNG "up" filter, which suits these smooth images best, with its filter byte."""
    return b"\2" + bytes((a - b) & 255 for a, b in zip(row, previous))


def png(size, rows):
    """An 8-bit RGBA PNG: header, one image-data chunk and the end, nothing else."""
    def chunk(kind, body):
        return struct.pack(">I", len(body)) + kind + body + struct.pack(">I", zlib.crc32(kind + body))
    raw = bytearray()
    previous = bytes(len(rows[0]))
    for row in rows:
        raw += filtered(row, previous)
        previous = row
    return (PNG_SIGNATURE
            + chunk(b"IHDR", struct.pack(">IIBBBBB", size, size, 8, 6, 0, 0, 0))
            + chunk(b"IDAT", zlib.compress(raw, 9))
            + chunk(b"IEND", b""))


def main(argv):
    if len(argv) != 3:
        sys.stderr.write("usage: web_icons.py ICON OUTPUT_DIR\n")
        return 2
    with open(argv[1], "rb") as file:
        image = read_ico(file.read())
    os.makedirs(argv[2], exist_ok=True)
    outputs = {
        "icon-192.png": png(192, to_straight(resize(image, 192))),
        "icon-512.png": png(512, to_straight(resize(image, 512))),
        "icon-maskable-512.png": png(512, on_ground(image, 512, THEME)),
        "apple-touch-icon.png": png(180, on_ground(image, 180, THEME)),
    }
    for name, data in outputs.items():
        with open(os.path.join(argv[2], name), "wb") as file:
            file.write(data)
    return 0


if __name__ == "__main__":
    try:
        sys.exit(main(sys.argv))
    except (IconError, OSError, zlib.error) as error:
        sys.stderr.write(f"web_icons.py: {error}\n")
        sys.exit(1)
