"""What a person at an X desktop does and sees, for the end-to-end tests.

Windows are found and clicked with xdotool, read with xprop, closed with the
same WM_DELETE_WINDOW message a window manager sends, and looked at pixel by
pixel through Xlib. Texts are read the way a screen reader reads them: over
the accessibility bus (AT-SPI), with busctl.
"""
import ctypes
import json
import os
import subprocess
import time

# --- X: windows, pointer, pixels ------------------------------------------

_xlib = ctypes.CDLL("libX11.so.6")
_xlib.XOpenDisplay.restype = ctypes.c_void_p
_xlib.XOpenDisplay.argtypes = [ctypes.c_char_p]
_xlib.XInternAtom.restype = ctypes.c_ulong
_xlib.XInternAtom.argtypes = [ctypes.c_void_p, ctypes.c_char_p, ctypes.c_int]
_xlib.XDefaultRootWindow.restype = ctypes.c_ulong
_xlib.XDefaultRootWindow.argtypes = [ctypes.c_void_p]
_xlib.XSendEvent.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_int, ctypes.c_long, ctypes.c_void_p]
_xlib.XFlush.argtypes = [ctypes.c_void_p]
_xlib.XSync.argtypes = [ctypes.c_void_p, ctypes.c_int]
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


def _x():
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
    display = _x()
    event = _XEvent()
    event.xclient.type = _CLIENT_MESSAGE
    event.xclient.window = window
    event.xclient.message_type = _xlib.XInternAtom(display, b"WM_PROTOCOLS", 0)
    event.xclient.format = 32
    event.xclient.data[0] = _xlib.XInternAtom(display, b"WM_DELETE_WINDOW", 0)
    event.xclient.data[1] = 0  # CurrentTime
    _xlib.XSendEvent(display, window, 0, 0, ctypes.byref(event))
    _xlib.XFlush(display)


def screen_pixels(x, y, width, height):
    """The screen's pixels in a rectangle, as bytes, read from the server."""
    display = _x()
    _xlib.XSync(display, 0)
    image = _xlib.XGetImage(display, _xlib.XDefaultRootWindow(display), x, y, width, height,
                            _ALL_PLANES, _Z_PIXMAP)
    if not image:
        raise RuntimeError("XGetImage failed")
    header = _XImage.from_address(image)
    data = ctypes.string_at(header.data, header.bytes_per_line * header.height)
    _xlib.XFree(header.data)
    _xlib.XFree(image)
    return data


# --- The accessibility bus --------------------------------------------------

class Accessibility:
    """Texts and places of the program's windows and gadgets, as AT-SPI tells them.

    Needs a D-Bus session (the tests run under dbus-run-session). Switching
    accessibility on is what a screen reader does; programs started afterwards
    join the accessibility bus.
    """

    def __init__(self):
        session = os.environ["DBUS_SESSION_BUS_ADDRESS"]
        self._busctl("--address=" + session, "set-property", "org.a11y.Bus", "/org/a11y/bus",
                     "org.a11y.Status", "IsEnabled", "b", "true")
        self._address = self._busctl("--address=" + session, "call", "org.a11y.Bus", "/org/a11y/bus",
                                     "org.a11y.Bus", "GetAddress")[0]

    @staticmethod
    def _busctl(address, *args, timeout=120):
        # "--" keeps arguments such as -1 from being read as options.
        out = subprocess.run(["busctl", "--json=short", "--timeout=%d" % timeout, address, "--", *args],
                             capture_output=True, text=True, check=True).stdout
        return json.loads(out)["data"] if out.strip() else None

    def _call(self, dest, path, interface, method, *args):
        return self._busctl("--address=" + self._address, "call", dest, path, interface, method, *args)

    def _property(self, dest, path, interface, name):
        return self._busctl("--address=" + self._address, "get-property", dest, path, interface, name)

    def application(self, pid, timeout=10.0):
        """The program's entry on the bus, once it has joined."""
        deadline = time.monotonic() + timeout
        while time.monotonic() < deadline:
            for dest, path in self._call("org.a11y.atspi.Registry", "/org/a11y/atspi/accessible/root",
                                         "org.a11y.atspi.Accessible", "GetChildren")[0]:
                owner = self._call("org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus",
                                   "GetConnectionUnixProcessID", "s", dest)[0]
                if owner == pid:
                    return dest, path
            time.sleep(0.05)
        raise AssertionError("the program did not join the accessibility bus")

    def node(self, dest, path):
        """One object: role, name, screen extents, and its children."""
        role = self._call(dest, path, "org.a11y.atspi.Accessible", "GetRoleName")[0]
        node = {"role": role, "name": self._property(dest, path, "org.a11y.atspi.Accessible", "Name"),
                "children": [self.node(d, p) for d, p in
                             self._call(dest, path, "org.a11y.atspi.Accessible", "GetChildren")[0]]}
        if role != "application":
            node["extents"] = tuple(self._call(dest, path, "org.a11y.atspi.Component", "GetExtents", "u", "0")[0])
        if role == "text":
            node["text"] = self._call(dest, path, "org.a11y.atspi.Text", "GetText", "ii", "0", "-1")[0]
        return node

    def windows(self, pid):
        """The program's top-level windows, each with its gadgets. Answers only when
        the program takes events, so it also waits for a running command to end."""
        return self.node(*self.application(pid))["children"]


def gadgets(window, role):
    return [child for child in window["children"] if child["role"] == role]


# --- The program ------------------------------------------------------------

class Program:
    """The program started as from a desktop: by its path, in a directory of the
    caller's choice, with a stand-in web browser that writes down what it gets."""

    def __init__(self, executable, cwd, browser_record):
        bin_dir = os.path.join(os.path.dirname(browser_record), "bin")
        os.makedirs(bin_dir, exist_ok=True)
        stand_in = os.path.join(bin_dir, "xdg-open")
        with open(stand_in, "w") as f:
            f.write("#!/bin/sh\nprintf '%%s\\n' \"$1\" >> '%s'\n" % browser_record)
        os.chmod(stand_in, 0o755)
        env = dict(os.environ, PATH=bin_dir + os.pathsep + os.environ["PATH"])
        env.pop("QT_QPA_PLATFORM", None)
        self._log = open(os.path.join(os.path.dirname(browser_record), "program.log"), "wb")
        self.process = subprocess.Popen([executable], cwd=cwd, env=env,
                                        stdout=self._log, stderr=subprocess.STDOUT)
        self.pid = self.process.pid

    def running(self):
        return self.process.poll() is None

    def output(self):
        self._log.flush()
        with open(self._log.name, "rb") as log:
            return log.read().decode(errors="replace")

    def wait(self, timeout=10.0):
        return self.process.wait(timeout=timeout)

    def stop(self):
        if self.running():
            self.process.kill()
            self.process.wait()
        self._log.close()
