"""What a person at an X desktop does and sees, for the end-to-end tests.

Windows are found and clicked with xdotool, read with xprop, closed with the
same WM_DELETE_WINDOW message a window manager sends, and looked at pixel by
pixel through Xlib. Texts are read the way a screen reader reads them: over
the accessibility bus (AT-SPI), with busctl.
"""
import json
import os
import subprocess
import sys
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "support"))
# The X side is shared with the bench and the icon file check; the tests reach it through here.
from x11 import (RootListener, click, destroy_window, geometry, move_window, pattern, ping,  # noqa: E402,F401
                 place_plain_window, property_text, request_close, screen_pixels, wait_for_windows,
                 windows, xdotool)


# --- The accessibility bus --------------------------------------------------

class BusError(RuntimeError):
    """A call on the accessibility bus failed."""


class ObjectGone(BusError):
    """The object called no longer exists."""


class Accessibility:
    """Texts and places of the program's windows and gadgets, as AT-SPI tells them.

    Needs a D-Bus session (the tests run under dbus-run-session). Switching
    accessibility on is what a screen reader does; programs started afterwards
    join the accessibility bus.
    """

    FOCUSED = 12  # AT-SPI's state number

    def __init__(self):
        session = os.environ["DBUS_SESSION_BUS_ADDRESS"]
        self._busctl("--address=" + session, "set-property", "org.a11y.Bus", "/org/a11y/bus",
                     "org.a11y.Status", "IsEnabled", "b", "true")
        self._address = self._busctl("--address=" + session, "call", "org.a11y.Bus", "/org/a11y/bus",
                                     "org.a11y.Bus", "GetAddress")[0]

    @staticmethod
    def _busctl(address, *args, timeout=120):
        # "--" keeps arguments such as -1 from being read as options.
        done = subprocess.run(["busctl", "--json=short", "--timeout=%d" % timeout, address, "--", *args],
                              capture_output=True, text=True)
        if done.returncode != 0:
            # The toolkit answers thus for an object it has already destroyed.
            gone = "No such object path" in done.stderr or "No such method" in done.stderr
            raise (ObjectGone if gone else BusError)("busctl %s: %s" % (" ".join(args), done.stderr.strip()))
        return json.loads(done.stdout)["data"] if done.stdout.strip() else None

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
                "object": (dest, path),
                "children": self._children(dest, path)}
        if role != "application":
            node["extents"] = tuple(self._call(dest, path, "org.a11y.atspi.Component", "GetExtents", "u", "0")[0])
        if role == "text":
            node["text"] = self._call(dest, path, "org.a11y.atspi.Text", "GetText", "ii", "0", "-1")[0]
            node["caret"] = self._property(dest, path, "org.a11y.atspi.Text", "CaretOffset")
        if role != "application":
            node["focused"] = bool(self._call(dest, path, "org.a11y.atspi.Accessible", "GetState")[0][0]
                                   & (1 << self.FOCUSED))
        return node

    def _children(self, dest, path):
        """The objects below one object, less any that leave the tree while the walk is
        under way: a busy machine widens the moment between listing a child and reading it."""
        found = []
        for child in self._call(dest, path, "org.a11y.atspi.Accessible", "GetChildren")[0]:
            try:
                found.append(self.node(*child))
            except ObjectGone as gone:
                print("left the tree during the walk: %s" % gone, file=sys.stderr)
        return found

    def press(self, node):
        """A button's press action, as a screen reader's user triggers it: no pointer needed."""
        self._call(*node["object"], "org.a11y.atspi.Action", "DoAction", "i", "0")

    def windows(self, pid):
        """The program's top-level windows, each with its gadgets. The program answers
        while it waits for events and while a draw pauses, not while it computes."""
        return self.node(*self.application(pid))["children"]


def gadgets(window, role):
    return [child for child in window["children"] if child["role"] == role]


def descendants(node, role):
    """Every object of that role at any depth below `node`."""
    found = []
    for child in node["children"]:
        if child["role"] == role:
            found.append(child)
        found.extend(descendants(child, role))
    return found


# --- The program ------------------------------------------------------------

class Program:
    """The program started as from a desktop: by its path, in a directory of the
    caller's choice, with a stand-in web browser that writes down what it gets,
    and with no platform chosen for Qt unless `environment` names one."""

    def __init__(self, executable, cwd, browser_record, environment=None):
        bin_dir = os.path.join(os.path.dirname(browser_record), "bin")
        os.makedirs(bin_dir, exist_ok=True)
        stand_in = os.path.join(bin_dir, "xdg-open")
        with open(stand_in, "w") as f:
            f.write("#!/bin/sh\nprintf '%%s\\n' \"$1\" >> '%s'\n" % browser_record)
        os.chmod(stand_in, 0o755)
        env = dict(os.environ, PATH=bin_dir + os.pathsep + os.environ["PATH"])
        env.pop("QT_QPA_PLATFORM", None)
        env.update(environment or {})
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
