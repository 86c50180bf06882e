"""A private desktop with a real screen reader, for one run of a check.

Everything runs in a PID namespace of its own (`unshare`), so whatever detaches
itself (speech-dispatcher, PulseAudio) ends with the run, and an Orca of
another user of this machine never meets ours. Inside: Xvfb, a window
manager (metacity: without one no window can be activated), a D-Bus session
with accessibility switched on, a PulseAudio null sink for speech-dispatcher
to speak into, and Orca. What Orca sends to speech is read from its debug
log, which it writes to a pseudo-terminal: Python line-buffers a terminal, so
each line arrives as Orca writes it and a check can wait for it.

Runs under Debian's /usr/bin/python3, which owns python3-gi.
"""
import json
import os
import re
import shutil
import subprocess
import sys
import tempfile
import threading
import time
import tty

import gi

gi.require_version("Atspi", "2.0")
from gi.repository import Atspi, GLib  # noqa: E402

class Timeout(AssertionError):
    pass


def in_own_namespace():
    """Runs this script again as PID 1 of a fresh PID namespace, unless it is there."""
    if os.getpid() == 1:
        return
    command = ["unshare", "--pid", "--fork", "--mount-proc", "--kill-child", sys.executable, *sys.argv]
    if os.geteuid() != 0:
        command = ["sudo", "--preserve-env", *command]
    os.execvp(command[0], command)


def end(process, grace):
    """Asks a process still running to end; kills it after `grace` seconds."""
    if process.poll() is not None:
        return
    process.terminate()
    try:
        process.wait(grace)
    except subprocess.TimeoutExpired:
        process.kill()
        process.wait()


def wait_until(condition, what, timeout):
    """Polls `condition` until it answers something true; fails naming `what`."""
    deadline = time.monotonic() + timeout
    while True:
        answer = condition()
        if answer:
            return answer
        if time.monotonic() > deadline:
            raise Timeout("waited %.0f s for %s" % (timeout, what))
        time.sleep(0.05)


class SpeechLog:
    """Orca's debug log, record by record as it is written; keeps what was spoken."""

    RECORD = re.compile(r"^\d\d:\d\d:\d\d\.\d+ - ")
    SPOKEN = re.compile(r"^SPEECH OUTPUT: '(.*)' ?(\{.*\})?\s*$", re.DOTALL)
    INDENT = "\n" + " " * 18  # how Orca indents a record's further lines

    def __init__(self, copy_path):
        self._master, slave = os.openpty()
        tty.setraw(slave)  # no echo, no line-end translation
        self.terminal = os.ttyname(slave)
        self._slave = slave
        self._copy = open(copy_path, "w", encoding="utf-8")
        self._said = []
        self._changed = threading.Condition()
        self._reader = threading.Thread(target=self._read, daemon=True)
        self._reader.start()

    def _read(self):
        pending, record = b"", None
        while True:
            try:
                chunk = os.read(self._master, 65536)
            except OSError:
                chunk = b""
            if not chunk:
                break
            pending += chunk
            *lines, pending = pending.split(b"\n")
            with self._changed:
                for raw in lines:
                    line = raw.decode("utf-8", "replace")
                    self._copy.write(line + "\n")
                    stamp = self.RECORD.match(line)
                    if stamp:
                        self._finish(record)
                        record = line[stamp.end():]
                    elif record is not None:
                        record += "\n" + line
                self._changed.notify_all()
        self._finish(record)
        self._copy.flush()

    def _finish(self, record):
        spoken = self.SPOKEN.match(record or "")
        if spoken:
            self._said.append(spoken.group(1).replace(self.INDENT, "\n"))

    def spoken(self):
        """Every utterance so far, in order."""
        with self._changed:
            return list(self._said)

    def mark(self):
        """A place in the utterances, for asking what was said after it."""
        return len(self.spoken())

    def wait_for(self, predicate, what, timeout, since=0):
        """The first utterance from `since` on that satisfies `predicate`, with its index."""
        deadline = time.monotonic() + timeout
        with self._changed:
            while True:
                for index in range(since, len(self._said)):
                    if predicate(self._said[index]):
                        return index, self._said[index]
                left = deadline - time.monotonic()
                if left <= 0:
                    raise Timeout("waited %.0f s for Orca to say %s; it said meanwhile: %r"
                                  % (timeout, what, self._said[since:]))
                self._changed.wait(min(left, 0.5))

    def close(self):
        """Reads what is left once the writer has ended."""
        if self._slave is not None:
            os.close(self._slave)
            self._slave = None
            self._reader.join(10)
        self._copy.flush()


class Desktop:
    """The private desktop. Use as a context manager; `work` is a scratch folder kept on failure."""

    def __init__(self, name, work_root):
        self.work = tempfile.mkdtemp(prefix="estrazia-sr-%s-" % name, dir=work_root)
        self._processes = []
        self.env = dict(os.environ)
        home = os.path.join(self.work, "home")
        runtime = os.path.join(self.work, "run")
        os.makedirs(home)
        os.makedirs(runtime, mode=0o700)
        self.env.update(HOME=home, XDG_RUNTIME_DIR=runtime, XDG_CONFIG_HOME=os.path.join(home, ".config"),
                        XDG_CACHE_HOME=os.path.join(home, ".cache"), XDG_DATA_HOME=os.path.join(home, ".local/share"),
                        LANG="C.UTF-8", LC_ALL="C.UTF-8")
        for variable in ("NO_AT_BRIDGE", "DISPLAY", "WAYLAND_DISPLAY", "DBUS_SESSION_BUS_ADDRESS", "SESSION_MANAGER",
                         "QT_QPA_PLATFORM", "XDG_SESSION_TYPE"):
            self.env.pop(variable, None)
        self.speech = None

    def log(self, name):
        return open(os.path.join(self.work, name + ".log"), "wb")

    def start(self, command, name, **kwargs):
        process = subprocess.Popen(command, env=kwargs.pop("env", self.env), stdout=kwargs.pop("stdout", None) or self.log(name),
                                   stderr=subprocess.STDOUT, **kwargs)
        self._processes.append((name, process))
        return process

    def __enter__(self):
        try:
            self._start_x()
            self._start_bus()
            self._start_sound()
            self._start_window_manager()
            self._start_orca()
        except BaseException as failure:
            self.__exit__(type(failure), failure, None)
            raise
        return self

    def _start_x(self):
        read, write = os.pipe()
        self.start(["Xvfb", "-displayfd", str(write), "-noreset", "-screen", "0", "1280x1024x24", "-nolisten", "tcp"],
                   "xvfb", pass_fds=(write,))
        os.close(write)
        with os.fdopen(read) as answer:
            display = answer.readline().strip()
        if not display:
            raise Timeout("Xvfb did not report a display")
        self.env["DISPLAY"] = ":" + display

    def _start_bus(self):
        read, write = os.pipe()
        self.start(["dbus-daemon", "--session", "--nofork", "--print-address=%d" % write,
                    "--address=unix:path=%s/bus" % self.env["XDG_RUNTIME_DIR"]], "dbus", pass_fds=(write,))
        os.close(write)
        with os.fdopen(read) as answer:
            self.env["DBUS_SESSION_BUS_ADDRESS"] = answer.readline().strip()
        # What a desktop does for a screen reader: the first call starts the accessibility bus.
        for flag in ("IsEnabled", "ScreenReaderEnabled"):
            subprocess.run(["busctl", "--user", "--timeout=60", "set-property", "org.a11y.Bus", "/org/a11y/bus",
                            "org.a11y.Status", flag, "b", "true"], env=self.env, check=True)
        os.environ.update({k: self.env[k] for k in ("DISPLAY", "DBUS_SESSION_BUS_ADDRESS", "HOME", "XDG_RUNTIME_DIR")})

    def _start_sound(self):
        # speech-dispatcher hangs without somewhere to play its sound.
        self.start(["pulseaudio", "--daemonize=no", "--exit-idle-time=-1", "--disallow-exit", "-n",
                    "--load=module-native-protocol-unix", "--load=module-null-sink sink_name=silence",
                    "--load=module-always-sink"], "pulseaudio")
        socket = os.path.join(self.env["XDG_RUNTIME_DIR"], "pulse", "native")
        wait_until(lambda: os.path.exists(socket), "PulseAudio's socket", 60)

    def _start_window_manager(self):
        self.start(["metacity", "--sm-disable", "--no-composite"], "metacity")
        wait_until(lambda: b"window id" in subprocess.run(
            ["xprop", "-root", "_NET_SUPPORTING_WM_CHECK"], env=self.env, capture_output=True).stdout,
            "the window manager", 60)

    def _start_orca(self):
        # Orca reads a whole page aloud as it loads; keys pressed while that
        # starts may leave it reading on and holding back what the page says.
        # A user who wants to act at once switches this off; so does the check.
        preferences = os.path.join(self.env["XDG_DATA_HOME"], "orca")
        os.makedirs(preferences)
        unchanged = {"sayAllOnLoad": False}
        with open(os.path.join(preferences, "user-settings.conf"), "w") as settings:
            json.dump({"general": unchanged, "pronunciations": {}, "keybindings": {},
                       "profiles": {"default": dict(unchanged, profile=["Default", "default"],
                                                    pronunciations={}, keybindings={})}}, settings)
        self.speech = SpeechLog(os.path.join(self.work, "orca-debug.log"))
        self.start(["orca", "--debug-file=" + self.speech.terminal], "orca")
        # Orca greets once it listens to the desktop's events.
        self.speech.wait_for(lambda said: True, "its greeting", 90)

    def stop_orca(self):
        """Ends Orca and reads the rest of its log."""
        for name, process in self._processes:
            if name == "orca":
                end(process, 30)
        self.speech.close()

    def __exit__(self, failure_type, *failure):
        for _, process in reversed(self._processes):
            end(process, 10)
        if self.speech:
            self.speech.close()
        if failure_type is None and not os.environ.get("ESTRAZIA_KEEP_LOGS"):
            shutil.rmtree(self.work, ignore_errors=True)
        else:
            print("logs of this run (Orca's among them): %s" % self.work, file=sys.stderr, flush=True)
        return False


# --- The accessibility tree, read as a check reads it (not through Orca) ------

def children(node):
    """A node's children; none once the node has left the tree, as a page
    still loading rebuilds its tree while a walk is under way."""
    try:
        return [child for child in (node.get_child_at_index(i) for i in range(node.get_child_count()))
                if child is not None]
    except GLib.Error:
        return []


def descendants(node):
    for child in children(node):
        yield child
        yield from descendants(child)


def application(pid):
    for app in children(Atspi.get_desktop(0)):
        try:
            if app.get_process_id() == pid:
                return app
        except GLib.Error:
            continue
    return None


def text_of(node):
    text = node.get_text_iface()
    return text.get_text(0, text.get_character_count()) if text else None


def keys(*names, env=None):
    """Keys pressed on the keyboard, going to whatever window has the focus."""
    subprocess.run(["xdotool", "key", "--delay", "60", *names], env=env, check=True)
