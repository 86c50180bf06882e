"""How sharp a picture of the ball is: the distance over which its rim falls
from 90 % to 10 % coverage, along rays from the centre, with coverage read
between pixel centres (bilinear). Coverage is the alpha where the picture is
transparent round the ball, and the distance from the ground's colour where it
is opaque, as a share of the ball's own distance from it just inside the rim.
A drawn edge measures about 1.5 px; a picture scaled up from a smaller one, more."""
import math
import statistics

RAYS = 180
STEP = 0.1  # pixels between samples along a ray; crossings are interpolated between them


def _coverage(image):
    """Per pixel, row by row: alpha (0 to 1) if the corners are transparent, else
    the distance from the corners' colour; and whether it is the latter."""
    rgba = image.convert("RGBA")
    width, height = rgba.size
    data = list(rgba.getdata())
    corners = [data[0], data[width - 1], data[-width], data[-1]]
    if any(pixel[3] != 255 for pixel in corners):
        return [pixel[3] / 255.0 for pixel in data], False
    ground = corners[0][:3]
    return [math.dist(pixel[:3], ground) for pixel in data], True


def _crossing(radii, profile, start, direction, level):
    """The radius, interpolated, where the profile first passes level going from start in direction."""
    i = start
    while 0 <= i + direction < len(profile):
        a, b = profile[i], profile[i + direction]
        if (a - level) * (b - level) <= 0 and a != b:
            return radii[i] + (radii[i + direction] - radii[i]) * (a - level) / (a - b)
        i += direction
    return None


def rim_widths(image):
    """The rim's 90-to-10 % width along each ray that crosses it, in pixels."""
    width, height = image.size
    values, opaque = _coverage(image)

    def at(x, y):
        # Pixel centres lie at half-integers; past the picture's edge lies more of its ground (0).
        fx, fy = x - 0.5, y - 0.5
        x0, y0 = math.floor(fx), math.floor(fy)
        tx, ty = fx - x0, fy - y0
        total = 0.0
        for px, py, weight in ((x0, y0, (1 - tx) * (1 - ty)), (x0 + 1, y0, tx * (1 - ty)),
                               (x0, y0 + 1, (1 - tx) * ty), (x0 + 1, y0 + 1, tx * ty)):
            if weight and 0 <= px < width and 0 <= py < height:
                total += weight * values[py * width + px]
        return total

    cx, cy = width / 2, height / 2
    reach = min(cx, cy) + 4
    # The rim lies in the outer half; the label and the number inside it are not read.
    radii = [reach / 2 + i * STEP for i in range(int(reach / 2 / STEP))]
    widths = []
    for k in range(RAYS):
        angle = 2 * math.pi * (k + 0.5) / RAYS
        dx, dy = math.cos(angle), math.sin(angle)
        raw = [at(cx + r * dx, cy + r * dy) for r in radii]
        if opaque:
            # Full coverage is the ball's own colour near the rim, which its
            # shading changes slowly: a line fitted to the distances a little
            # inside the rim, beyond the reach of any blur, carried outwards.
            outer = next((i for i in range(len(raw) - 1, -1, -1) if raw[i] > 0.2 * max(raw)), None)
            if outer is None:
                continue
            rim = radii[outer]
            window = [i for i, r in enumerate(radii) if 0.8 * rim <= r <= 0.9 * rim]
            if len(window) < 2:
                continue
            slope, intercept = statistics.linear_regression([radii[i] for i in window], [raw[i] for i in window])
            profile = [v / max(intercept + slope * r, 1e-9) for r, v in zip(radii, raw)]
        else:
            profile = raw
        middle = next((i for i in range(len(profile) - 1, -1, -1) if profile[i] >= 0.5), None)
        if middle is None:
            continue
        low = _crossing(radii, profile, middle, 1, 0.1)
        high = _crossing(radii, profile, middle, -1, 0.9)
        if low is not None and high is not None:
            widths.append(low - high)
    return widths


def rim_width(image):
    """The median over the rays of the rim's 90-to-10 % width, in pixels."""
    widths = rim_widths(image)
    return statistics.median(widths) if widths else math.inf
