"""The Linux program on a Wayland desktop: where an X server is there too
(XWayland) it is an X client, so its places and sizes hold as on X; on
Wayland alone it still runs, placed by the compositor. Buttons are pressed
over the accessibility bus: headless weston has no pointer to move."""
import os
import time
import unittest

import desktop
import wayland
from program_case import DRAWS_AT_MOST, EXECUTABLE, MAIN_TITLE, ProgramTest

accessibility = desktop.Accessibility()

SESSION_VARIABLES = ("DISPLAY", "WAYLAND_DISPLAY", "XDG_RUNTIME_DIR", "XDG_SESSION_TYPE")


def press(window, caption):
    [button] = [b for b in desktop.gadgets(window, "push button") if b["name"] == caption]
    accessibility.press(button)


def numbers(window):
    return [label["name"] for label in desktop.gadgets(window, "label")[1:]]


class WaylandSession(ProgramTest):
    """Every test of the class runs in one weston; the program finds only its session's variables."""
    xwayland = None

    @classmethod
    def setUpClass(cls):
        cls.weston = wayland.Weston(cls.xwayland)
        cls.saved = {name: os.environ.pop(name, None) for name in SESSION_VARIABLES}
        os.environ.update(cls.weston.environment())

    @classmethod
    def tearDownClass(cls):
        for name, value in cls.saved.items():
            os.environ.pop(name, None)
            if value is not None:
                os.environ[name] = value
        cls.weston.stop()

    def launch_on_wayland(self, environment=None):
        """The program started as a Wayland client, once the compositor shows its main window."""
        program = desktop.Program(EXECUTABLE, cwd=self.scratch, browser_record=self.browser_record,
                                  environment=environment)
        self.addCleanup(program.stop)
        deadline = time.monotonic() + 30.0
        while self.weston.toplevel_titles(program.pid) != [MAIN_TITLE]:
            self.assertTrue(program.running(), "ended: %r" % program.output())
            self.assertLess(time.monotonic(), deadline, "no window shown: %r" % program.output())
            time.sleep(0.1)
        return program

    def assertEndEndsIt(self, program):
        [main] = accessibility.windows(program.pid)
        press(main, "END")
        self.assertEndsWithStatusZero(program)


class WithXWayland(WaylandSession):
    xwayland = True

    def test_is_an_x_window_that_asks_for_its_place_and_start_help_end_work(self):
        program = self.launch()
        # Weston's X window manager reports no frame: judge the place and size asked for.
        hints = desktop.property_text(self.main, "WM_NORMAL_HINTS")
        self.assertIn("user specified location: 10, 5", hints)
        self.assertIn("user specified size: 675 by 280", hints)
        self.assertEqual(self.weston.toplevel_titles(program.pid), [], "a Wayland window of its own")

        [main] = accessibility.windows(program.pid)
        press(main, "START")
        press(main, "HELP")                      # taken once START has returned
        help_window = self.info_window(program, timeout=DRAWS_AT_MOST)
        main, _ = accessibility.windows(program.pid)
        self.assertNotEqual(numbers(main), ["0"] * 5)
        for text in numbers(main):
            self.assertLessEqual(int(text), 90)

        desktop.request_close(help_window)
        self.help_closed(program)
        self.assertEndEndsIt(program)

    def test_a_platform_the_user_names_wins(self):
        self.assertEndEndsIt(self.launch_on_wayland({"QT_QPA_PLATFORM": "wayland"}))


class WaylandAlone(WaylandSession):
    xwayland = False

    def test_starts_and_the_compositor_shows_its_window(self):
        self.assertEndEndsIt(self.launch_on_wayland())

if __name__ == "__main__":
    unittest.main(verbosity=2)
