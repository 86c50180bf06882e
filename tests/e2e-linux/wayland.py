"""A Wayland desktop of the test's own: headless weston, with or without an X
server beside it (XWayland), and what its scene shows."""
import os
import re
import shutil
import subprocess
import tempfile
import time


class Weston:
    """Headless weston on a private runtime directory; with `xwayland` it also
    serves X clients on the display it reports."""

    def __init__(self, xwayland):
        # mkdtemp makes the directory 0700, which Wayland's runtime directory must be.
        self.runtime = tempfile.mkdtemp(prefix="estrazia-wayland-")
        self.socket = "estrazia-wayland-%d" % os.getpid()
        self._log = os.path.join(self.runtime, "weston.log")
        # --debug lets weston-debug read the scene; --idle-time=0 keeps the output on.
        command = ["weston", "--backend=headless-backend.so", "--socket=" + self.socket, "--idle-time=0",
                   "--debug", "--log=" + self._log] + (["--xwayland"] if xwayland else [])
        self._process = subprocess.Popen(command, env=dict(os.environ, XDG_RUNTIME_DIR=self.runtime),
                                         stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        self.x_display = self._wait_until_ready(xwayland)

    def _wait_until_ready(self, xwayland):
        deadline = time.monotonic() + 20.0
        while time.monotonic() < deadline:
            if self._process.poll() is not None:
                raise AssertionError("weston ended at start: %s" % self.log())
            listening = re.search(r"xserver listening on display (:\d+)", self.log())
            if os.path.exists(os.path.join(self.runtime, self.socket)) and (listening or not xwayland):
                return listening.group(1) if listening else None
            time.sleep(0.05)
        raise AssertionError("weston did not get ready: %s" % self.log())

    def log(self):
        try:
            with open(self._log, errors="replace") as f:
                return f.read()
        except FileNotFoundError:
            return ""

    def environment(self):
        """What a program started in this session finds: a Wayland session, and X only with XWayland."""
        env = {"XDG_RUNTIME_DIR": self.runtime, "WAYLAND_DISPLAY": self.socket, "XDG_SESSION_TYPE": "wayland"}
        if self.x_display:
            env["DISPLAY"] = self.x_display
        return env

    def toplevel_titles(self, pid):
        """Titles of the Wayland top-level windows of process `pid` that the compositor's scene holds."""
        scene = subprocess.run(["weston-debug", "scene-graph"], env=dict(os.environ, **self.environment()),
                               capture_output=True, text=True, timeout=10).stdout
        return re.findall(r"role xdg_toplevel, PID %d, .*?top-level window '(.*)' of " % pid, scene)

    def stop(self):
        if self._process.poll() is None:
            self._process.terminate()
            try:
                self._process.wait(timeout=10)
            except subprocess.TimeoutExpired:
                self._process.kill()
                self._process.wait()
        shutil.rmtree(self.runtime, True)
