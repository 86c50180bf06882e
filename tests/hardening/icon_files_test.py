"""Bad icon files beside the real programs: each must start as usual, with its
whole main window and the default icon, and end with status 0 on END.

Usage: icon_files_test.py [--windows path/to/estrazia.exe] [--linux path/to/estrazia]
Needs DISPLAY (a private Xvfb) and, for the Windows program, Wine's environment.
Each case copies the program into a folder of its own beside the bad
"xico.ico" and starts it from another folder, as a person would.
"""
import argparse
import ctypes
import os
import random
import shutil
import struct
import subprocess
import sys
import tempfile
import time
import zlib

MAIN_TITLE = " Vendral - Estrazia V1.0 - Aggiornamento Novembre 2008"
END = (547, 191)  # client-area centre of END, the same on both programs
GOOD_ICON = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "assets", "xico.ico")


# --- The bad files ------------------------------------------------------------------

def icon_directory(entries):
    """An ICO header and its directory: (width, height, bit count, size, offset) each."""
    data = struct.pack("<HHH", 0, 1, len(entries))
    for width, height, bits, size, offset in entries:
        data += struct.pack("<BBBBHHII", width % 256, height % 256, 0, 0, 1, bits, size, offset)
    return data


def png(width, height, corrupt=False):
    def chunk(kind, body):
        crc = zlib.crc32(kind + body) & 0xFFFFFFFF
        return struct.pack(">I", len(body)) + kind + body + struct.pack(">I", crc ^ (0xFFFF if corrupt else 0))
    rows = b"".join(b"\0" + bytes([200, 30, 30, 255]) * width for _ in range(height))
    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, 6, 0, 0, 0))
            + chunk(b"IDAT", zlib.compress(rows)) + chunk(b"IEND", b""))


def png_in_ico(corrupt):
    image = png(32, 32, corrupt)
    if corrupt:
        image = image[:60]  # the image data cut short as well
    return icon_directory([(32, 32, 32, len(image), 22)]) + image


# Not bad at all: an icon stored as PNG, as icon editors write them today.
# Both toolkits read it, so the window must show it.
VALID_PNG_IN_ICO = png_in_ico(corrupt=False)


def bad_icons(good):
    huge_bitmap = struct.pack("<IiiHHIIiiII", 40, 0x7FFFFFFF, 0x7FFFFFFE, 1, 32, 0, 0, 0, 0, 0, 0)
    return {
        "empty": b"",
        "truncated header": good[:4],
        "truncated directory": good[:20],
        "truncated inside the first image": good[:struct.unpack_from("<I", good, 18)[0] + 100],
        "random bytes": random.Random(4).randbytes(4096),
        "random bytes after a valid header": icon_directory([(32, 32, 32, 4096, 22)])
                                             + random.Random(5).randbytes(4096),
        "a directory of 65535 entries": struct.pack("<HHH", 0, 1, 65535) + good[6:64],
        "an entry claiming 2 GiB past the end": icon_directory([(0, 0, 32, 0x7FFFFFFF, 0x7FFFFFF0)]),
        "a bitmap claiming 2^31 x 2^30 pixels": icon_directory([(0, 0, 32, 0x7FFFFFFF, 22)]) + huge_bitmap
                                                + b"\xff" * 64,
        "a PNG-in-ICO with a broken PNG": png_in_ico(corrupt=True),
    }


# --- The screen --------------------------------------------------------------------------

class Screen:
    def __init__(self):
        self.xlib = ctypes.CDLL("libX11.so.6")
        self.xlib.XOpenDisplay.restype = ctypes.c_void_p
        self.xlib.XOpenDisplay.argtypes = [ctypes.c_char_p]
        self.xlib.XDefaultRootWindow.restype = ctypes.c_ulong
        self.xlib.XDefaultRootWindow.argtypes = [ctypes.c_void_p]
        self.xlib.XGetImage.restype = ctypes.c_void_p
        self.xlib.XGetImage.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_int, ctypes.c_int,
                                        ctypes.c_uint, ctypes.c_uint, ctypes.c_ulong, ctypes.c_int]
        self.xlib.XFree.argtypes = [ctypes.c_void_p]
        self.display = self.xlib.XOpenDisplay(None)
        if not self.display:
            sys.exit("no X display")

    def pixels(self, x, y, width, height):
        class Image(ctypes.Structure):
            _fields_ = [("width", ctypes.c_int), ("height", ctypes.c_int), ("xoffset", ctypes.c_int),
                        ("format", ctypes.c_int), ("data", ctypes.c_void_p), ("byte_order", ctypes.c_int),
                        ("bitmap_unit", ctypes.c_int), ("bitmap_bit_order", ctypes.c_int),
                        ("bitmap_pad", ctypes.c_int), ("depth", ctypes.c_int),
                        ("bytes_per_line", ctypes.c_int), ("bits_per_pixel", ctypes.c_int)]
        image = self.xlib.XGetImage(self.display, self.xlib.XDefaultRootWindow(self.display),
                                    x, y, width, height, 0xFFFFFFFF, 2)
        if not image:
            return b""
        header = Image.from_address(image)
        data = ctypes.string_at(header.data, header.bytes_per_line * header.height)
        self.xlib.XFree(header.data)
        self.xlib.XFree(image)
        return data


def xdotool(*args):
    return subprocess.run(["xdotool", *map(str, args)], capture_output=True, text=True).stdout.split()


def icon_property(window):
    """The window's icon as the X server holds it; empty when there is none."""
    out = subprocess.run(["xprop", "-id", str(window), "-notype", "32c", "_NET_WM_ICON"],
                         capture_output=True, text=True).stdout
    return out.split("=", 1)[1].strip() if "=" in out else ""


# --- One start of the program -------------------------------------------------------------

class Run:
    """Starts the program found in `folder` from `elsewhere`, waits for its main
    window to look settled, and records that look and the window's icon."""

    def __init__(self, screen, program, folder, elsewhere):
        path = os.path.join(folder, os.path.basename(program))
        xdotool("mousemove", 1200, 1000)  # away from the window: no button shows as hovered
        command = ["wine", path] if path.endswith(".exe") else [path]
        self.process = subprocess.Popen(command, cwd=elsewhere, stdin=subprocess.DEVNULL,
                                        stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        self.window = self.look = None
        self.icon = ""
        deadline = time.monotonic() + 30
        while time.monotonic() < deadline and self.process.poll() is None:
            found = xdotool("search", "--onlyvisible", "--pid", self.process.pid, "--name", "^%s$" % MAIN_TITLE)
            if found:
                self.window = int(found[0])
                break
            time.sleep(0.05)
        if self.window is None:
            return
        geometry = dict(line.split("=") for line in xdotool("getwindowgeometry", "--shell", self.window))
        self.region = (int(geometry["X"]), int(geometry["Y"]), int(geometry["WIDTH"]), int(geometry["HEIGHT"]))
        # Settled: two looks a quarter of a second apart agree.
        previous = None
        while time.monotonic() < deadline and self.process.poll() is None:
            look = screen.pixels(*self.region)
            if look == previous:
                break
            previous = look
            time.sleep(0.25)
        self.look = previous
        self.icon = icon_property(self.window)

    def end(self):
        """Presses END; the exit status, or None if the program did not end."""
        if self.window is not None and self.process.poll() is None:
            xdotool("mousemove", "--window", self.window, *END, "click", 1)
        try:
            return self.process.wait(timeout=15)
        except subprocess.TimeoutExpired:
            self.process.kill()
            self.process.wait()
            return None


def same_look(a, b, row_bytes, tile=64):
    """All but a few tiles equal: a caret or focus frame may blink in."""
    if not a or not b or len(a) != len(b):
        return False
    tiles = equal = 0
    for row in range(0, len(a), row_bytes):
        for at in range(row, row + row_bytes, tile):
            tiles += 1
            equal += a[at:at + tile] == b[at:at + tile]
    return equal / tiles >= 0.99


# --- The cases -------------------------------------------------------------------------------

def check_program(screen, name, program, scratch, results):
    def start(case, icon):
        folder = tempfile.mkdtemp(prefix=name + "-", dir=scratch)
        shutil.copy(program, folder)
        if icon is not None:
            target = os.path.join(folder, "xico.ico")
            if icon == "directory":
                os.makedirs(os.path.join(target, "inside"))
            else:
                with open(target, "wb") as f:
                    f.write(icon)
        return Run(screen, program, folder, elsewhere)

    def record(case, failure):
        results.append((name, case, failure))
        print("%s: %s %s" % ("FAIL" if failure else "PASS", name, case + (": " + failure if failure else "")),
              flush=True)

    elsewhere = os.path.join(scratch, "elsewhere")
    os.makedirs(elsewhere, exist_ok=True)
    with open(GOOD_ICON, "rb") as f:
        good = f.read()

    # The yardsticks: the look with the shipped icon, and the icon the window has without any file.
    shipped = start("shipped icon", good)
    shipped_status = shipped.end()
    missing = start("no icon file", None)
    missing_status = missing.end()
    if shipped.look is None or missing.look is None or shipped_status != 0 or missing_status != 0:
        record("yardsticks", "the program does not start and end normally even with a good icon or none")
        return
    if shipped.icon == missing.icon:
        record("yardsticks", "the shipped icon does not show, so a default icon cannot be told apart")
        return
    row_bytes = len(shipped.look) // shipped.region[3]

    cases = dict(bad_icons(good))
    cases['a directory named "xico.ico"'] = "directory"
    cases["a valid PNG-in-ICO"] = VALID_PNG_IN_ICO
    for case, icon in cases.items():
        run = start(case, icon)
        if run.window is None:
            failure = "no main window (the process %s)" % (
                "ended with status %s" % run.process.poll() if run.process.poll() is not None else "hangs")
            run.end()
        elif not same_look(run.look, shipped.look, row_bytes):
            blank = run.look is not None and run.look.count(run.look[:4]) * 4 == len(run.look)
            failure = "the main window does not look as usual" + (
                " (nothing painted in it: the program stopped right after creating it)" if blank else "")
            run.end()
        elif icon is VALID_PNG_IN_ICO and run.icon == missing.icon:
            failure = "the icon in the file is not shown"
            run.end()
        elif icon is not VALID_PNG_IN_ICO and run.icon != missing.icon:
            failure = "the window icon is not the default one"
            run.end()
        else:
            status = run.end()
            failure = None if status == 0 else "END gave exit status %s" % status
        record(case, failure)


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--windows")
    parser.add_argument("--linux")
    args = parser.parse_args()
    screen = Screen()
    results = []
    scratch = tempfile.mkdtemp(prefix="estrazia-icons-")
    try:
        for name, program in (("windows", args.windows), ("linux", args.linux)):
            if program:
                check_program(screen, name, os.path.abspath(program), scratch, results)
    finally:
        shutil.rmtree(scratch, ignore_errors=True)
    failed = sum(1 for result in results if result[2])
    print("%d passed, %d failed" % (len(results) - failed, failed))
    return 1 if failed or not results else 0


if __name__ == "__main__":
    sys.exit(main())
