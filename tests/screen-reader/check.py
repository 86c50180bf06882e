#!/usr/bin/python3
"""One build of Estrazia under a real Orca, driven by keys alone.

    check.py linux PROGRAM          the Linux program
    check.py firefox|chromium SITE  the page, served from SITE on 127.0.0.1
    check.py webkit SITE            the page in WebKitGTK's MiniBrowser (not run by
                                    make test: WebKitGTK raises no event when the
                                    live region's text changes, so Orca cannot hear it)

What Orca sends to speech is compared with what the accessibility tree holds,
read here over AT-SPI and not through Orca:
  - after START, the five numbers on screen are said exactly once, in one
    sentence, and nothing of them while the draw runs;
  - a cycle choice made with an arrow key is said;
  - HELP opened from the keyboard is read, its title and first line included;
  - Escape closes it, and the program or page carries on.
Each wait names what it waits for; the whole run has a deadline of its own.
"""
import argparse
import json
import os
import re
import subprocess
import sys
import threading
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import orca_session as session  # noqa: E402
from gi.repository import GLib  # noqa: E402

Atspi = session.Atspi
HERE = os.path.dirname(os.path.abspath(__file__))
SERVER = os.path.join(HERE, "..", "..", "scripts", "serve-web.mjs")
MINIBROWSER = "/usr/lib/x86_64-linux-gnu/webkit2gtk-4.1/MiniBrowser"

FIRST_HELP_LINE = "Estrazione di numeri effettuata con algoritmo propietario"
SENTENCE = re.compile(r"Numeri estratti: (-?\d+), (-?\d+), (-?\d+), (-?\d+), (-?\d+)\.?")
# A draw of five cycles pauses 5 s; equal numbers can make START draw again,
# up to eleven times, and a busy machine adds to each.
DRAW_DEADLINE = 11 * 5 + 60
STEP_DEADLINE = 90
RUN_DEADLINE = 420
# Roles that take the keyboard focus as a Tab lands on them.
FOCUS_STOPS = {"push button", "combo box", "text", "entry", "toggle button", "link", "check box"}


def normal(text):
    return " ".join(text.split())


class Watchdog:
    """Ends the run, and everything in its namespace, if it outlasts its deadline."""

    def __init__(self, name, deadline):
        self.name, self.waiting_for = name, "the desktop to start"
        timer = threading.Timer(deadline, self._expire, args=(deadline,))
        timer.daemon = True
        timer.start()

    def step(self, what):
        self.waiting_for = what
        print("  %s: %s" % (self.name, what), flush=True)

    def _expire(self, deadline):
        print("screen reader check (%s) gave up after %d s, waiting for %s"
              % (self.name, deadline, self.waiting_for), file=sys.stderr, flush=True)
        os._exit(1)


class FocusWatch:
    """The objects that took the keyboard focus, as the accessibility bus reports it."""

    def __init__(self):
        self.focused = []
        self._listener = Atspi.EventListener.new(self._on_event)
        self._listener.register("object:state-changed:focused")

    def _on_event(self, event):
        if event.detail1:
            try:
                self.focused.append((event.source.get_role_name(), event.source.get_name()))
            except GLib.Error:
                pass

    def wait_for_stop(self, since, what, timeout=STEP_DEADLINE, roles=FOCUS_STOPS):
        """The first object after `since` that a Tab can land on (or of one of `roles`)."""
        context = GLib.MainContext.default()
        deadline = time.monotonic() + timeout
        while True:
            while context.pending():
                context.iteration(False)
            for role, name in self.focused[since:]:
                if role in roles:
                    return role, name
            if time.monotonic() > deadline:
                raise session.Timeout("waited %d s for the focus to move to %s; it went to %r"
                                      % (timeout, what, self.focused[since:]))
            time.sleep(0.02)


def press(desktop, *keys):
    session.keys(*keys, env=desktop.env)


def tab_to(desktop, focus, said, watchdog, wanted, backwards=False):
    """Tabs through the controls until one that `wanted` (role, name) accepts
    has the focus, and Orca has said so: keys pressed before Orca caught up
    would go to its own commands rather than to the control."""
    watchdog.step("the focus on %s" % wanted.__doc__)
    heard = said.mark()
    for _ in range(15):
        since = len(focus.focused)
        press(desktop, "shift+Tab" if backwards else "Tab")
        role, name = focus.wait_for_stop(since, "the next control")
        if wanted(role, name):
            at, _ = said.wait_for(lambda u: name in u and role in u, "%s %r" % (role, name), STEP_DEADLINE,
                                  since=heard)
            return at + 1
    raise AssertionError("Tab never reached %s; it went to %r" % (wanted.__doc__, focus.focused))


def button(caption):
    def wanted(role, name):
        return role == "push button" and name == caption
    wanted.__doc__ = "the %s button" % caption
    return wanted


def cycle_selector(role, name):
    """the cycle selector"""
    return role == "combo box"


# --- What is on screen, read from the accessibility tree ---------------------

def own_text(node):
    """The text a node shows itself: its name, or its text without children's placeholders."""
    name = node.get_name() or ""
    if name:
        return name
    text = session.text_of(node) or ""
    return text.replace("\ufffc", "").strip()


def numbers_shown(root):
    """The first five whole numbers that the tree shows, in reading order; an
    element that repeats its parent's text (a text leaf) counts once."""
    found = []

    def visit(node, inside_number):
        for child in session.children(node):
            is_number = not inside_number and re.fullmatch(r"-?\d+", own_text(child)) is not None
            if is_number:
                found.append(own_text(child))
            visit(child, inside_number or is_number)

    visit(root, False)
    return found[:5]


def find(root, predicate):
    for node in session.descendants(root):
        try:
            if predicate(node):
                return node
        except GLib.Error:
            continue
    return None


# --- The two kinds of target --------------------------------------------------

class LinuxProgram:
    def __init__(self, desktop, program):
        self.process = desktop.start([program], "program")
        self.root = session.wait_until(lambda: session.application(self.process.pid),
                                       "the program on the accessibility bus", STEP_DEADLINE)

    @staticmethod
    def settle(said, focus):
        """Until the first control has the focus: a Tab pressed sooner would be counted twice."""
        focus.wait_for_stop(0, "the program's first control")

    @staticmethod
    def ready_for_arrows(said, since):
        pass

    def help_open(self):
        return any(window.get_name() == "Help" for window in session.children(self.root))

    def alive(self):
        return self.process.poll() is None and self.root.get_child_count() > 0


class Page:
    def __init__(self, desktop, engine, site):
        self.engine = engine
        server = desktop.start(["node", SERVER, site, "0"], "server", stdout=subprocess.PIPE)
        address = server.stdout.readline().decode().strip()
        if not address.startswith("http://127.0.0.1:"):
            raise AssertionError("the server did not start: %r" % address)
        profile = os.path.join(desktop.work, "profile")
        os.makedirs(profile)
        desktop.start(self.browser(engine, profile, address), engine)
        self.start_button = session.wait_until(self._find_start, "the page's START button in the accessibility tree",
                                               STEP_DEADLINE)
        self.root = self.start_button
        while self.root.get_role_name() not in ("document web", "document frame"):
            self.root = self.root.get_parent()

    def settle(self, said, focus):
        """Until the page has the keyboard and Orca presents it: while Orca
        thinks a page is loading it says nothing of the focus moving there.
        Firefox is said to have finished loading; in Chromium Orca starts by
        presenting the first control, before it says so. Orca's WebKitGTK
        support says neither, only the page's title."""
        if self.engine == "webkit":
            title = self.root.get_name()
            said.wait_for(lambda u: title in u, "the page's title", STEP_DEADLINE)
            return
        focus.wait_for_stop(0, "the page", roles={"document web", "document frame"})
        said.wait_for(lambda u: u.startswith("Finished loading") or u in ("Focus mode", "Browse mode"),
                      "the page to be presented", STEP_DEADLINE)

    @staticmethod
    def browser(engine, profile, address):
        if engine == "firefox":
            # A fresh profile would announce a hidden new-tab page it preloads.
            with open(os.path.join(profile, "user.js"), "w") as prefs:
                for name, value in (("browser.newtab.preload", "false"), ("browser.aboutwelcome.enabled", "false"),
                                    ("datareporting.policy.dataSubmissionEnabled", "false"),
                                    ("browser.startup.homepage_override.mstone", '"ignore"'),
                                    ("app.update.enabled", "false")):
                    prefs.write("user_pref(%s, %s);\n" % (json.dumps(name), value))
            return ["firefox-esr", "--no-remote", "--profile", profile, address]
        if engine == "chromium":
            # Its offer to translate the Italian page would be spoken too.
            os.makedirs(os.path.join(profile, "Default"))
            with open(os.path.join(profile, "Default", "Preferences"), "w") as prefs:
                json.dump({"translate": {"enabled": False}}, prefs)
            return ["chromium", "--no-sandbox", "--user-data-dir=" + profile, "--no-first-run", "--disable-gpu",
                    "--disable-background-networking", "--disable-component-update", "--disable-sync", address]
        return [MINIBROWSER, address]

    @staticmethod
    def _find_start():
        desktop = Atspi.get_desktop(0)
        for app in session.children(desktop):
            button = find(app, lambda n: n.get_name() == "START" and n.get_role_name() == "push button")
            if button is not None:
                return button
        return None

    def ready_for_arrows(self, said, since):
        """In a page Orca reads by its own arrow keys, until a form control
        takes the focus and it switches to letting them through."""
        if self.engine != "webkit":
            said.wait_for(lambda u: u.startswith("Focus mode"), "it lets arrow keys through", STEP_DEADLINE,
                          since=since)

    def help_open(self):
        return find(self.root, lambda n: n.get_role_name() == "dialog" and n.get_name() == "Help") is not None

    def alive(self):
        return find(self.root, lambda n: n.get_name() == "START") is not None


# --- The run ------------------------------------------------------------------

def run(target_name, path, work_root):
    watchdog = Watchdog(target_name, RUN_DEADLINE)
    with session.Desktop(target_name, work_root) as desktop:
        said = desktop.speech
        focus = FocusWatch()
        watchdog.step("the program to show its window")
        target = LinuxProgram(desktop, path) if target_name == "linux" else Page(desktop, target_name, path)

        watchdog.step("the first control to take the focus")
        target.settle(said, focus)

        # START from the keyboard: the numbers once, after the draw.
        tab_to(desktop, focus, said, watchdog, button("START"))
        before = said.mark()
        press(desktop, "space")
        watchdog.step("the five numbers to be said")
        at, sentence = said.wait_for(lambda u: SENTENCE.fullmatch(normal(u)), "the five numbers",
                                     DRAW_DEADLINE, since=before)
        on_screen = numbers_shown(target.root)
        heard = list(SENTENCE.fullmatch(normal(sentence)).groups())
        if heard != on_screen:
            raise AssertionError("Orca said %r; the screen shows %r" % (sentence, on_screen))
        # A label read as it changes would be a bare number.
        during = [u for u in said.spoken()[before:at] if re.fullmatch(r"[-\d\s,.]*\d[-\d\s,.]*", u)]
        if during:
            raise AssertionError("numbers were said during the draw: %r" % during)

        # A cycle choice made with an arrow key.
        presented = tab_to(desktop, focus, said, watchdog, cycle_selector, backwards=True)
        target.ready_for_arrows(said, presented)
        choice = said.mark()
        press(desktop, "Down")
        watchdog.step("the new choice to be said")
        said.wait_for(lambda u: normal(u).rstrip(".") == "10 Cicli", "the choice \"10 Cicli\"", STEP_DEADLINE,
                      since=choice)

        # HELP from the keyboard, read from its first line; Escape closes it.
        tab_to(desktop, focus, said, watchdog, button("HELP"))
        opened = said.mark()
        press(desktop, "space")
        watchdog.step("HELP to be read")
        said.wait_for(lambda u: FIRST_HELP_LINE in normal(u), "the help's first line", STEP_DEADLINE, since=opened)
        if not any(normal(u).startswith("Help") for u in said.spoken()[opened:]):
            raise AssertionError("the help window's title was not said: %r" % said.spoken()[opened:])
        press(desktop, "Escape")
        watchdog.step("Escape to close HELP")
        session.wait_until(lambda: not target.help_open(), "the help window to close", STEP_DEADLINE)
        if not target.alive():
            raise AssertionError("Escape ended more than the help window")

        # Everything is said by now; Orca is ended before its log is judged whole.
        watchdog.step("Orca to end")
        desktop.stop_orca()
        sentences = [u for u in said.spoken() if "Numeri estratti" in u]
        if sentences != [sentence]:
            raise AssertionError("the numbers were said %d times: %r" % (len(sentences), sentences))
        choices = [u for u in said.spoken()[choice:] if normal(u).rstrip(".") == "10 Cicli"]
        if len(choices) != 1:
            raise AssertionError("the choice was said %d times" % len(choices))
        print("  %s: said %r, then the choice, then HELP" % (target_name, sentence), flush=True)


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("target", choices=["linux", "firefox", "chromium", "webkit"])
    parser.add_argument("path", help="the Linux program, or the site's folder")
    parser.add_argument("--work", default=os.environ.get("TMPDIR", "/tmp"),
                        help="where each run keeps its logs (Orca's among them)")
    args = parser.parse_args()
    path = os.path.abspath(args.path)
    session.in_own_namespace()
    started = time.monotonic()
    try:
        run(args.target, path, os.path.abspath(args.work))
    except (AssertionError, session.Timeout) as failure:
        print("screen reader check (%s) FAILED: %s" % (args.target, failure), file=sys.stderr, flush=True)
        return 1
    print("screen reader check (%s) passed in %.0f s" % (args.target, time.monotonic() - started), flush=True)
    return 0


if __name__ == "__main__":
    sys.exit(main())
