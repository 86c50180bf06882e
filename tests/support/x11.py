"""What a person at an X desktop does and sees, for the tests and the bench.

Windows are found and clicked with xdotool, read with xprop, closed with the
same WM_DELETE_WINDOW message a window manager sends, and looked at pixel by
pixel through Xlib.
"""
import ctypes
import os
import subprocess
import time

_xlib = ctypes.CDLL("libX11.so.6")
_xlib.XOpenDisplay.restype = ctypes.c_void_p
_xlib.XOpenDisplay.argtypes = [ctypes.c_char_p]
_xlib.XInternAtom.restype = ctypes.c_ulong
_xlib.XInternAtom.argtypes = [ctypes.c_void_p, ctypes.c_char_p, ctypes.c_int]
_xlib.XDefaultRootWindow.restype = ctypes.c_ulong
_xlib.XDefaultRootWindow.argtypes = [ctypes.c_void_p]
_xlib.XSendEvent.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_int, ctypes.c_long, ctypes.c_void_p]
_xlib.XFlush.argtypes = [ctypes.c_void_p]
_xlib.XGetImage.restype = ctypes.c_void_p
_xlib.XGetImage.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_int, ctypes.c_int,
                            ctypes.c_uint, ctypes.c_uint, ctypes.c_ulong, ctypes.c_int]
_xlib.XFree.argtypes = [ctypes.c_void_p]


class _ClientMessage(ctypes.Structure):
    _fields_ = [("type", ctypes.c_int), ("serial", ctypes.c_ulong), ("send_event", ctypes.c_int),
                ("display", ctypes.c_void_p), ("window", ctypes.c_ulong),
                ("message_type", ctypes.c_ulong), ("format", ctypes.c_int),
                ("data", ctypes.c_long * 5)]


class _XEvent(ctypes.Union):
    _fields_ = [("xclient", _ClientMessage), ("pad", ctypes.c_long * 24)]


class _XImage(ctypes.Structure):
    _fields_ = [("width", ctypes.c_int), ("height", ctypes.c_int), ("xoffset", ctypes.c_int),
                ("format", ctypes.c_int), ("data", ctypes.c_void_p), ("byte_order", ctypes.c_int),
                ("bitmap_unit", ctypes.c_int), ("bitmap_bit_order", ctypes.c_int),
                ("bitmap_pad", ctypes.c_int), ("depth", ctypes.c_int),
                ("bytes_per_line", ctypes.c_int), ("bits_per_pixel", ctypes.c_int)]


_CLIENT_MESSAGE = 33
_Z_PIXMAP = 2
_ALL_PLANES = 0xFFFFFFFF

_display = None


def display():
    """The connection to the X server, opened on first use."""
    global _display
    if _display is None:
        _display = _xlib.XOpenDisplay(None)
        if not _display:
            raise RuntimeError("cannot open the X display " + os.environ.get("DISPLAY", "(unset)"))
    return _display


def xdotool(*args):
    return subprocess.run(["xdotool", *map(str, args)], capture_output=True, text=True).stdout.split()


def pattern(title):
    """An extended regular expression that matches exactly `title`."""
    return "".join("\\" + c if c in ".[]()*+?{}|^$\\" else c for c in title)


def windows(pid, title):
    """The program's mapped top-level windows whose whole title matches `title`, an extended regular expression."""
    return [int(w) for w in xdotool("search", "--all", "--onlyvisible", "--pid", pid, "--name", "^%s$" % title)]


def wait_for_windows(pid, title, count=1, timeout=10.0):
    deadline = time.monotonic() + timeout
    while time.monotonic() < deadline:
        found = windows(pid, title)
        if len(found) == count:
            return found
        time.sleep(0.02)
    raise AssertionError("expected %d window(s) titled %r, found %d" % (count, title, len(windows(pid, title))))


def geometry(window):
    """Outer position and size on the screen (no window manager: no frame)."""
    values = dict(line.split("=") for line in xdotool("getwindowgeometry", "--shell", window))
    return int(values["X"]), int(values["Y"]), int(values["WIDTH"]), int(values["HEIGHT"])


def click(window, x, y):
    """A left click at a point of the window's client area."""
    xdotool("mousemove", "--window", window, x, y, "click", "1")


def property_text(window, name):
    return subprocess.run(["xprop", "-id", str(window), name], capture_output=True, text=True).stdout


def request_close(window):
    """What a window manager sends when the close box is pressed."""
    connection = display()
    event = _XEvent()
    event.xclient.type = _CLIENT_MESSAGE
    event.xclient.window = window
    event.xclient.message_type = _xlib.XInternAtom(connection, b"WM_PROTOCOLS", 0)
    event.xclient.format = 32
    event.xclient.data[0] = _xlib.XInternAtom(connection, b"WM_DELETE_WINDOW", 0)
    event.xclient.data[1] = 0  # CurrentTime
    _xlib.XSendEvent(connection, window, 0, 0, ctypes.byref(event))
    _xlib.XFlush(connection)


def screen_pixels(x, y, width, height):
    """The screen's pixels in a rectangle, as bytes, read from the server."""
    # No XSync first: XGetImage's answer already follows all that was sent before it.
    connection = display()
    image = _xlib.XGetImage(connection, _xlib.XDefaultRootWindow(connection), x, y, width, height,
                            _ALL_PLANES, _Z_PIXMAP)
    if not image:
        raise RuntimeError("XGetImage failed")
    header = _XImage.from_address(image)
    data = ctypes.string_at(header.data, header.bytes_per_line * header.height)
    _xlib.XFree(header.data)
    _xlib.XFree(image)
    return data


def equal_tiles(image, reference, row_bytes, tile=64):
    """The share of `tile`-byte pieces of each row that two equally sized screen images have alike."""
    equal = total = 0
    for row in range(0, len(reference), row_bytes):
        for at in range(row, row + row_bytes, tile):
            total += 1
            equal += image[at:at + tile] == reference[at:at + tile]
    return equal / total
