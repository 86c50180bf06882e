"""What a person at an X desktop does and sees, for the tests and the bench.

Windows are found and clicked with xdotool, read with xprop, closed with the
same WM_DELETE_WINDOW message a window manager sends, and looked at pixel by
pixel through Xlib. What a window manager hears on the root window (windows
made, mapped, gone; answers to its pings) is read through a connection of its own.
"""
import ctypes
import os
import select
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
_xlib.XSelectInput.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_long]
_xlib.XPending.argtypes = [ctypes.c_void_p]
_xlib.XNextEvent.argtypes = [ctypes.c_void_p, ctypes.c_void_p]
_xlib.XConnectionNumber.argtypes = [ctypes.c_void_p]
_xlib.XCloseDisplay.argtypes = [ctypes.c_void_p]
_xlib.XSync.argtypes = [ctypes.c_void_p, ctypes.c_int]
_xlib.XCreateSimpleWindow.restype = ctypes.c_ulong
_xlib.XCreateSimpleWindow.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_int, ctypes.c_int, ctypes.c_uint,
                                      ctypes.c_uint, ctypes.c_uint, ctypes.c_ulong, ctypes.c_ulong]
_xlib.XMapRaised.argtypes = [ctypes.c_void_p, ctypes.c_ulong]
_xlib.XMoveWindow.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_int, ctypes.c_int]
_xlib.XDestroyWindow.argtypes = [ctypes.c_void_p, ctypes.c_ulong]


class _ClientMessage(ctypes.Structure):
    _fields_ = [("type", ctypes.c_int), ("serial", ctypes.c_ulong), ("send_event", ctypes.c_int),
                ("display", ctypes.c_void_p), ("window", ctypes.c_ulong),
                ("message_type", ctypes.c_ulong), ("format", ctypes.c_int),
                ("data", ctypes.c_long * 5)]


class _WindowNotify(ctypes.Structure):
    """The head that CreateNotify, DestroyNotify, MapNotify and UnmapNotify share;
    CreateNotify goes on with the window's place and size."""
    _fields_ = [("type", ctypes.c_int), ("serial", ctypes.c_ulong), ("send_event", ctypes.c_int),
                ("display", ctypes.c_void_p), ("parent", ctypes.c_ulong), ("window", ctypes.c_ulong),
                ("x", ctypes.c_int), ("y", ctypes.c_int), ("width", ctypes.c_int), ("height", ctypes.c_int)]


class _XEvent(ctypes.Union):
    _fields_ = [("type", ctypes.c_int), ("xclient", _ClientMessage), ("xwindow", _WindowNotify),
                ("pad", ctypes.c_long * 24)]


class _XImage(ctypes.Structure):
    _fields_ = [("width", ctypes.c_int), ("height", ctypes.c_int), ("xoffset", ctypes.c_int),
                ("format", ctypes.c_int), ("data", ctypes.c_void_p), ("byte_order", ctypes.c_int),
                ("bitmap_unit", ctypes.c_int), ("bitmap_bit_order", ctypes.c_int),
                ("bitmap_pad", ctypes.c_int), ("depth", ctypes.c_int),
                ("bytes_per_line", ctypes.c_int), ("bits_per_pixel", ctypes.c_int)]


_CLIENT_MESSAGE = 33
_WINDOW_NOTIFIES = {16: "create", 17: "destroy", 18: "unmap", 19: "map"}
_STRUCTURE_NOTIFY_MASK = 1 << 17
_SUBSTRUCTURE_NOTIFY_MASK = 1 << 19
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


def _send_protocol(window, protocol, *data):
    """A WM_PROTOCOLS client message, as a window manager sends it to a window."""
    connection = display()
    event = _XEvent()
    event.xclient.type = _CLIENT_MESSAGE
    event.xclient.window = window
    event.xclient.message_type = _xlib.XInternAtom(connection, b"WM_PROTOCOLS", 0)
    event.xclient.format = 32
    event.xclient.data[0] = _xlib.XInternAtom(connection, protocol, 0)
    for at, value in enumerate(data, start=1):
        event.xclient.data[at] = value
    _xlib.XSendEvent(connection, window, 0, 0, ctypes.byref(event))
    _xlib.XFlush(connection)


def request_close(window):
    """What a window manager sends when the close box is pressed."""
    _send_protocol(window, b"WM_DELETE_WINDOW", 0)  # CurrentTime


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


def ping(window, stamp):
    """A window manager's liveness check; the answer comes back on the root window with the same stamp."""
    _send_protocol(window, b"_NET_WM_PING", stamp, window)


class RootListener:
    """What a window manager hears on the root window, on a connection of its own:
    top-level windows made, mapped, unmapped and destroyed, and answers to pings.
    Selects no redirection, so windows still map by themselves."""

    def __init__(self):
        self._connection = _xlib.XOpenDisplay(None)
        if not self._connection:
            raise RuntimeError("cannot open the X display " + os.environ.get("DISPLAY", "(unset)"))
        self._root = _xlib.XDefaultRootWindow(self._connection)
        self._protocols = _xlib.XInternAtom(self._connection, b"WM_PROTOCOLS", 0)
        self._ping = _xlib.XInternAtom(self._connection, b"_NET_WM_PING", 0)
        # Answers to pings come with the structure mask, windows' news with the substructure mask.
        _xlib.XSelectInput(self._connection, self._root, _STRUCTURE_NOTIFY_MASK | _SUBSTRUCTURE_NOTIFY_MASK)
        _xlib.XSync(self._connection, 0)

    def close(self):
        _xlib.XCloseDisplay(self._connection)

    def next(self, timeout):
        """The next event as a tuple, or None after `timeout` seconds:
        ("create", window, x, y, width, height), (kind, window) for map, unmap and destroy,
        ("pong", stamp) for an answered ping."""
        deadline = time.monotonic() + timeout
        event = _XEvent()
        while True:
            while _xlib.XPending(self._connection):
                _xlib.XNextEvent(self._connection, ctypes.byref(event))
                if event.type in _WINDOW_NOTIFIES:
                    w = event.xwindow
                    kind = _WINDOW_NOTIFIES[event.type]
                    return (kind, w.window, w.x, w.y, w.width, w.height) if kind == "create" else (kind, w.window)
                c = event.xclient
                if event.type == _CLIENT_MESSAGE and c.message_type == self._protocols and c.data[0] == self._ping:
                    return ("pong", c.data[1])
            left = deadline - time.monotonic()
            if left <= 0:
                return None
            select.select([_xlib.XConnectionNumber(self._connection)], [], [], left)


def place_plain_window(x, y, width, height, rgb):
    """A plain window of one colour, mapped on top at once (no window manager asks about it)."""
    connection = display()
    window = _xlib.XCreateSimpleWindow(connection, _xlib.XDefaultRootWindow(connection),
                                       x, y, width, height, 0, 0, rgb)
    _xlib.XMapRaised(connection, window)
    _xlib.XSync(connection, 0)
    return window


def move_window(window, x, y):
    _xlib.XMoveWindow(display(), window, x, y)
    _xlib.XSync(display(), 0)


def destroy_window(window):
    _xlib.XDestroyWindow(display(), window)
    _xlib.XSync(display(), 0)
