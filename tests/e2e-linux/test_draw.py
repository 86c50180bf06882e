"""The Linux program during a draw, with the test as the window manager: it
answers pings and repaints what gets uncovered, and keeps every click, key and
close request for after START, in the order they were made."""
import statistics
import sys
import time
import unittest

import desktop
from program_case import CYCLES, BANNER, DRAW_PAUSES, DRAWS_AT_MOST, END, FIRST_NUMBER, HELP, START, ProgramTest

accessibility = desktop.Accessibility()

MAIN_FRAME = (10, 5, 675, 280)
HELP_FRAME = (100, 100, 600, 310)
MAGENTA = 0xFF00FF
# Apart in time as a person's actions are, so the X server's order of them is the order made.
BETWEEN_ACTIONS = 0.1


def magenta_pixels(image):
    """How many pixels of a 32-bit screen image (blue, green, red, pad) are pure magenta."""
    return sum(1 for at in range(0, len(image), 4) if image[at:at + 3] == b"\xff\x00\xff")


class DuringADraw(ProgramTest):
    def setUp(self):
        super().setUp()
        self.program = self.launch()
        self.window_manager = desktop.RootListener()
        self.addCleanup(self.window_manager.close)

    def start_draw(self):
        """Presses START and returns once the first number is on screen. Returns the
        moment just before the press: the draw cannot end within its pauses from then."""
        before = desktop.screen_pixels(*FIRST_NUMBER)
        pressed = time.monotonic()
        desktop.click(self.main, *START)
        while desktop.screen_pixels(*FIRST_NUMBER) == before:
            self.assertLess(time.monotonic(), pressed + 10.0, "START showed no number")
        return pressed

    def assertDrawStillRunning(self, pressed):
        self.assertLess(time.monotonic(), pressed + DRAW_PAUSES, "too late to tell: the draw may have ended")

    def end(self):
        desktop.click(self.main, *END)
        self.assertEqual(self.program.wait(timeout=DRAWS_AT_MOST), 0)

    def window_events(self, quiet, until=lambda heard: False, timeout=None):
        """What the window manager hears of windows, up to `quiet` seconds without news,
        or until `until(heard)` holds, or at most `timeout` seconds in all."""
        deadline = time.monotonic() + (quiet if timeout is None else timeout)
        heard = []
        while not until(heard) and time.monotonic() < deadline:
            event = self.window_manager.next(min(quiet, deadline - time.monotonic()))
            if event is None:
                break
            if event[0] != "pong":
                heard.append(event)
        return heard


class Alive(DuringADraw):
    def test_pings_are_answered_at_every_stage_of_the_draw(self):
        pressed = self.start_draw()
        delays = []
        stamp = 0
        # Two pings per second until 0.5 s before the draw can end: every column is drawn at one of them.
        while time.monotonic() < pressed + DRAW_PAUSES - 0.5:
            stamp += 1
            sent = time.monotonic()
            desktop.ping(self.main, stamp)
            answer = self.window_manager.next(0.5)
            while answer is not None and answer != ("pong", stamp):
                answer = self.window_manager.next(sent + 0.5 - time.monotonic())
            self.assertIsNotNone(answer, "ping %d, %.1f s after START, unanswered after 500 ms"
                                 % (stamp, sent - pressed))
            delays.append(time.monotonic() - sent)
            self.assertDrawStillRunning(pressed)
            time.sleep(max(0.0, sent + 0.5 - time.monotonic()))
        sys.stderr.write("\nping answers during the draw: %d, median %.1f ms, worst %.1f ms\n"
                         % (len(delays), 1000 * statistics.median(delays), 1000 * max(delays)))
        self.end()

    def test_what_a_window_uncovers_is_repainted_during_the_draw(self):
        pressed = self.start_draw()
        banner = desktop.screen_pixels(*BANNER)   # the draw never changes the banner
        cover = desktop.place_plain_window(0, 600, MAIN_FRAME[2], MAIN_FRAME[3], MAGENTA)
        self.addCleanup(desktop.destroy_window, cover)
        desktop.move_window(cover, *MAIN_FRAME[:2])
        time.sleep(0.3)
        self.assertGreater(magenta_pixels(desktop.screen_pixels(*BANNER)), 0, "the cover did not cover")

        desktop.move_window(cover, 0, 600)
        deadline = time.monotonic() + 1.0
        while (magenta_pixels(desktop.screen_pixels(*MAIN_FRAME)) or desktop.screen_pixels(*BANNER) != banner):
            self.assertLess(time.monotonic(), deadline, "the uncovered window was not repainted within 1 s")
            time.sleep(0.02)
        self.assertDrawStillRunning(pressed)
        self.end()


class InputKeptInOrder(DuringADraw):
    def queue_cycle_choice_help_and_close(self):
        """15 Cicli picked with the keyboard from the list, HELP pressed, the main window's close box."""
        desktop.click(self.main, *CYCLES)
        for key in ("Down", "Down", "Return"):
            time.sleep(BETWEEN_ACTIONS)
            desktop.xdotool("key", key)
        time.sleep(BETWEEN_ACTIONS)
        desktop.click(self.main, *HELP)
        time.sleep(BETWEEN_ACTIONS)
        desktop.request_close(self.main)

    def assertNothingTakenYet(self, pressed):
        """Still the draw: no list opened, no entry chosen, no window but the main one."""
        [main] = accessibility.windows(self.program.pid)
        [selector] = desktop.gadgets(main, "combo box")
        self.assertEqual(selector["name"], "5 Cicli")
        heard = self.window_events(0.2)
        # Past the draw's pauses what was heard may come after it: a slow check says so, not that input leaked.
        self.assertDrawStillRunning(pressed)
        self.assertEqual(heard, [], "a window was made or changed during the draw")

    def assertHelpOpenedAfterTheList(self, heard):
        """The list opened and closed again first, then the help window was made at its place and shown."""
        made = {event[1]: event[2:] for event in heard if event[0] == "create"}
        order = [(kind, made.get(window)) for kind, window, *_ in heard if kind != "create"]
        shown = [place for kind, place in order if kind == "map"]
        self.assertEqual(len(shown), 2, heard)
        list_place, help_place = shown
        self.assertNotEqual(list_place, HELP_FRAME)
        self.assertEqual(help_place, HELP_FRAME)
        self.assertLess(order.index(("unmap", list_place)), order.index(("map", help_place)))
        return order

    def test_choice_help_and_close_box_are_carried_out_after_the_draw_in_order(self):
        pressed = self.start_draw()
        self.queue_cycle_choice_help_and_close()
        self.assertNothingTakenYet(pressed)

        # After START: the count becomes 15, Help opens, the close box closes Help only.
        heard = self.window_events(DRAWS_AT_MOST, until=lambda heard: heard and heard[-1][0] == "destroy")
        order = self.assertHelpOpenedAfterTheList(heard)
        self.assertEqual(order[-1], ("destroy", HELP_FRAME))
        [main] = accessibility.windows(self.program.pid)
        [selector] = desktop.gadgets(main, "combo box")
        self.assertEqual(selector["name"], "15 Cicli")
        self.assertTrue(self.program.running())
        self.end()

    def test_end_queued_after_them_ends_the_program_once_help_is_closed(self):
        pressed = self.start_draw()
        self.queue_cycle_choice_help_and_close()
        time.sleep(BETWEEN_ACTIONS)
        desktop.click(self.main, *END)
        self.assertNothingTakenYet(pressed)

        self.assertEqual(self.program.wait(timeout=DRAWS_AT_MOST), 0)
        self.assertHelpOpenedAfterTheList(self.window_events(0.5))

    def test_a_close_request_during_the_draw_ends_the_program_after_start(self):
        pressed = self.start_draw()
        time.sleep(1.0)
        desktop.request_close(self.main)
        self.assertEqual(self.program.wait(timeout=DRAWS_AT_MOST), 0)
        ended = time.monotonic()
        self.assertGreaterEqual(ended - pressed, DRAW_PAUSES, "ended before the draw's pauses were over")


if __name__ == "__main__":
    unittest.main(verbosity=2)
