"""Bad icon files beside the real programs: each must start as usual, with its
whole main window and the default icon, and end with status 0 on END.

Usage: icon_files_test.py [--windows path/to/estrazia.exe] [--linux path/to/estrazia]
Needs DISPLAY (a private Xvfb) and, for the Windows program, Wine's environment.
Each case copies the program into a folder of its own beside the bad
"xico.ico" and starts it from another folder, as a person would.
"""
import argparse
import os
import random
import shutil
import struct
import subprocess
import sys
import tempfile
import time
import zlib

sys.dont_write_bytecode = True  # no __pycache__ left in the source tree
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "support"))
import x11  # noqa: E402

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


def images_of(icon):
    """(width, height, bit count, bytes) of each image of an icon file."""
    count = struct.unpack_from("<H", icon, 4)[0]
    images = []
    for i in range(count):
        width, height, _, _, _, bits, size, offset = struct.unpack_from("<BBBBHHII", icon, 6 + 16 * i)
        images.append((width or 256, height or 256, bits, icon[offset:offset + size]))
    return images


def icon_of(images):
    """An icon file of those images, one after another behind the directory."""
    offset = 6 + 16 * len(images)
    entries = []
    for width, height, bits, data in images:
        entries.append((width, height, bits, len(data), offset))
        offset += len(data)
    return icon_directory(entries) + b"".join(data for *_, data in images)


def bad_icons(good):
    huge_bitmap = struct.pack("<IiiHHIIiiII", 40, 0x7FFFFFFF, 0x7FFFFFFE, 1, 32, 0, 0, 0, 0, 0, 0)
    # The good icon's 256 px image is a PNG, listed with width byte 0.
    png_256 = next(data for width, _, _, data in images_of(good) if width == 256)

    def with_256(data):
        return icon_of([(w, h, bits, data if w == 256 else image) for w, h, bits, image in images_of(good)])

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
        # The directory agrees with the bytes, but the PNG ends before its last chunks.
        "a truncated PNG entry": with_256(png_256[:len(png_256) // 2]),
        "a PNG entry whose own size disagrees with the directory": icon_of([(48, 48, 32, png_256)]),
        "a 256 px entry with width byte 0 and wrong data": with_256(random.Random(6).randbytes(len(png_256))),
    }


# --- The window icon ---------------------------------------------------------------------

def icon_property(window):
    """The window's icon as the X server holds it; empty when there is none."""
    out = subprocess.run(["xprop", "-id", str(window), "-notype", "32c", "_NET_WM_ICON"],
                         capture_output=True, text=True).stdout
    return out.split("=", 1)[1].strip() if "=" in out else ""


# --- One start of the program -------------------------------------------------------------

class Run:
    """Starts the program found in `folder` from `elsewhere`, waits for its main
    window to look settled, and records that look and the window's icon."""

    def __init__(self, program, folder, elsewhere):
        path = os.path.join(folder, os.path.basename(program))
        x11.xdotool("mousemove", 1200, 1000)  # away from the window: no button shows as hovered
        command = ["wine", path] if path.endswith(".exe") else [path]
        self.process = subprocess.Popen(command, cwd=elsewhere, stdin=subprocess.DEVNULL,
                                        stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        self.window = self.look = None
        self.icon = ""
        deadline = time.monotonic() + 30
        while time.monotonic() < deadline and self.process.poll() is None:
            found = x11.windows(self.process.pid, MAIN_TITLE)
            if found:
                self.window = found[0]
                break
            time.sleep(0.05)
        if self.window is None:
            return
        self.region = x11.geometry(self.window)
        # Settled: two looks a quarter of a second apart agree, and something
        # is drawn; a slow icon file may keep a busy machine's window blank a while.
        previous = None
        while time.monotonic() < deadline and self.process.poll() is None:
            look = x11.screen_pixels(*self.region)
            if look == previous and not blank(look):
                break
            previous = look
            time.sleep(0.25)
        self.look = previous
        self.icon = icon_property(self.window)

    def end(self):
        """Presses END; the exit status, or None if the program did not end."""
        if self.window is not None and self.process.poll() is None:
            x11.click(self.window, *END)
        try:
            return self.process.wait(timeout=15)
        except subprocess.TimeoutExpired:
            self.process.kill()
            self.process.wait()
            return None


def blank(look):
    """One colour all over: the window exists but nothing is drawn in it yet."""
    return look.count(look[:4]) * 4 == len(look)


def same_look(a, b, row_bytes, tile=64):
    """All but a few tiles equal: a caret or focus frame may blink in."""
    if not a or not b or len(a) != len(b):
        return False
    return x11.equal_tiles(a, b, row_bytes, tile) >= 0.99


# --- The cases -------------------------------------------------------------------------------

def check_program(name, program, scratch, results):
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
        return Run(program, folder, elsewhere)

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
            failure = "the main window does not look as usual" + (
                " (nothing painted in it within 30 s)" if run.look is not None and blank(run.look) else "")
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
    x11.display()  # no X server: stop here, before any program is started
    results = []
    scratch = tempfile.mkdtemp(prefix="estrazia-icons-")
    try:
        for name, program in (("windows", args.windows), ("linux", args.linux)):
            if program:
                check_program(name, os.path.abspath(program), scratch, results)
    finally:
        shutil.rmtree(scratch, ignore_errors=True)
    failed = sum(1 for result in results if result[2])
    print("%d passed, %d failed" % (len(results) - failed, failed))
    return 1 if failed or not results else 0


if __name__ == "__main__":
    sys.exit(main())
