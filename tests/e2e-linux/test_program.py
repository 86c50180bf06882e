"""The Linux program from outside, in an X server without a window manager."""
import os
import shutil
import time
import unittest

import desktop
from program_case import (DONA, DONATION_ADDRESS, DONATION_LINES, DONAZIONI, END, EXECUTABLE, FIRST_NUMBER,
                          DRAWS_AT_MOST, HELP, HELP_LINES, MAIN_TITLE, START, ProgramTest)

accessibility = desktop.Accessibility()


class MainWindow(ProgramTest):
    def test_opens_with_its_gadgets_frame_and_icon(self):
        program = self.launch()

        self.assertEqual(desktop.geometry(self.main), (10, 5, 675, 280))
        hints = desktop.property_text(self.main, "WM_NORMAL_HINTS")
        self.assertIn("minimum size: 675 by 280", hints)
        self.assertIn("maximum size: 675 by 280", hints)
        # Motif hints: no minimise or maximise, as function or as decoration.
        motif = [int(v, 16) for v in desktop.property_text(self.main, "_MOTIF_WM_HINTS").split("=")[1].split(",")]
        self.assertEqual(motif[1] & (0x8 | 0x10), 0)
        self.assertEqual(motif[2] & (0x20 | 0x40), 0)
        self.assertTrue(motif[1] & 0x20, "no close function")
        self.assertIn("Icon (32 x 32)", desktop.property_text(self.main, "_NET_WM_ICON"))

        [window] = accessibility.windows(program.pid)
        self.assertEqual(window["name"], MAIN_TITLE)
        labels = desktop.gadgets(window, "label")
        self.assertEqual([(l["name"], l["extents"]) for l in labels],
                         [("E S T R A Z I A", (70, 35, 540, 36))] +
                         [("0", (70 + 110 * k, 95, 100, 50)) for k in range(5)])
        [selector] = desktop.gadgets(window, "combo box")
        self.assertEqual((selector["name"], selector["extents"]), ("5 Cicli", (80, 185, 100, 23)))
        self.assertEqual([item["name"] for item in selector["children"][0]["children"]],
                         ["5 Cicli", "10 Cicli", "15 Cicli", "20 Cicli", "25 Cicli"])
        self.assertEqual([(b["name"], b["extents"]) for b in desktop.gadgets(window, "push button")],
                         [("START", (220, 185, 75, 23)), ("HELP", (320, 185, 75, 23)),
                          ("DONAZIONI", (420, 185, 75, 23)), ("END", (520, 185, 75, 23))])

    def test_starts_without_an_icon_when_the_file_is_missing_or_broken(self):
        for case, icon in (("missing", None), ("broken", b"\0\0\1\0\1\0 no image here")):
            with self.subTest(case):
                alone = os.path.join(self.scratch, case)
                os.makedirs(alone)
                shutil.copy(EXECUTABLE, alone)
                if icon is not None:
                    with open(os.path.join(alone, "xico.ico"), "wb") as f:
                        f.write(icon)
                program = self.launch(os.path.join(alone, "estrazia"))
                self.assertNotIn("Icon", desktop.property_text(self.main, "_NET_WM_ICON"))
                desktop.click(self.main, *END)
                self.assertEndsWithStatusZero(program)

    def test_end_ends_with_status_zero(self):
        program = self.launch()
        desktop.click(self.main, *END)
        self.assertEndsWithStatusZero(program)

    def test_close_box_ends_with_status_zero(self):
        program = self.launch()
        desktop.request_close(self.main)
        self.assertEndsWithStatusZero(program)


class Start(ProgramTest):
    def test_each_number_is_painted_while_the_draw_sleeps_and_none_exceeds_90(self):
        program = self.launch()
        before = desktop.screen_pixels(*FIRST_NUMBER)

        desktop.click(self.main, *START)
        # Column 1 shows five numbers 100 ms apart while the program sleeps.
        seen = {before}
        deadline = time.monotonic() + 2.0
        while time.monotonic() < deadline:
            seen.add(desktop.screen_pixels(*FIRST_NUMBER))
            time.sleep(0.01)
        self.assertGreaterEqual(len(seen) - 1, 3, "label 1 was not repainted during the draw")

        # HELP, pressed during the draw, is taken once START has returned.
        desktop.click(self.main, *HELP)
        help_window = self.info_window(program, timeout=DRAWS_AT_MOST)
        main, _ = accessibility.windows(program.pid)
        numbers = [label["name"] for label in desktop.gadgets(main, "label")[1:]]
        self.assertEqual(len(numbers), 5)
        for text in numbers:
            self.assertRegex(text, r"^-?[0-9]+$")
            self.assertLessEqual(int(text), 90)
        self.assertNotEqual(numbers, ["0"] * 5)

        desktop.request_close(help_window)
        self.help_closed(program)
        desktop.click(self.main, *END)
        self.assertEndsWithStatusZero(program)


class InformationWindows(ProgramTest):
    def test_help_shows_its_lines_ignores_end_and_closes_on_request(self):
        program = self.launch()
        desktop.click(self.main, *HELP)
        help_window = self.info_window(program)
        self.assertEqual(desktop.geometry(help_window), (100, 100, 600, 310))

        main, shown = accessibility.windows(program.pid)
        [area] = desktop.gadgets(shown, "text")
        self.assertEqual(area["extents"], (122, 122, 550, 231))
        self.assertEqual(area["text"], "\n".join(HELP_LINES) + "\n")

        desktop.click(self.main, *END)             # taken by the help window's loop and ignored
        self.assertStillRunning(program)
        desktop.click(help_window, 200, 150)       # the text area takes typing
        desktop.xdotool("type", "--delay", "20", "xyz")
        [_, typed] = accessibility.windows(program.pid)
        self.assertIn("xyz", desktop.gadgets(typed, "text")[0]["text"])

        desktop.request_close(help_window)
        self.help_closed(program)
        self.assertStillRunning(program)
        desktop.click(self.main, *HELP)            # opened anew: the typing is gone
        again = self.info_window(program)
        [_, fresh] = accessibility.windows(program.pid)
        self.assertEqual(desktop.gadgets(fresh, "text")[0]["text"], "\n".join(HELP_LINES) + "\n")
        desktop.request_close(again)
        self.help_closed(program)

        desktop.click(self.main, *END)
        self.assertEndsWithStatusZero(program)

    def test_donation_window_hands_the_address_to_the_browser(self):
        program = self.launch()
        desktop.click(self.main, *DONAZIONI)
        donation = self.info_window(program)
        self.assertEqual(desktop.geometry(donation), (100, 100, 600, 310))
        [_, shown] = accessibility.windows(program.pid)
        [area] = desktop.gadgets(shown, "text")
        self.assertEqual(area["extents"], (122, 122, 550, 131))
        self.assertEqual(area["text"], "\n".join(DONATION_LINES) + "\n")
        [dona] = desktop.gadgets(shown, "push button")
        self.assertEqual((dona["name"], dona["extents"]), ("Dona", (350, 300, 100, 46)))

        # The main window's close box only closes the donation window.
        desktop.request_close(self.main)
        self.help_closed(program)
        self.assertStillRunning(program)

        desktop.click(self.main, *DONAZIONI)
        donation = self.info_window(program)
        desktop.click(donation, *DONA)
        self.help_closed(program)
        deadline = time.monotonic() + 5
        while not os.path.exists(self.browser_record) and time.monotonic() < deadline:
            time.sleep(0.05)
        with open(self.browser_record) as f:
            addresses = f.read().splitlines()
        self.assertEqual(addresses, [DONATION_ADDRESS])
        self.assertStillRunning(program)

        desktop.request_close(self.main)
        self.assertEndsWithStatusZero(program)


class KeyboardAlone(ProgramTest):
    """Keys only, and no window manager to hand the keyboard from window to window."""

    def keyboard_reaches(self, window):
        deadline = time.monotonic() + 10
        while desktop.xdotool("getwindowfocus") != [str(window)]:
            self.assertLess(time.monotonic(), deadline, "the keyboard never reached window %s" % window)
            time.sleep(0.05)

    def test_choice_help_escape_and_end_by_keys_and_what_a_screen_reader_is_told(self):
        program = self.launch()
        self.keyboard_reaches(self.main)

        # The cycle selector has the focus first; an arrow key chooses, and is said.
        desktop.xdotool("key", "Down")
        deadline = time.monotonic() + 10
        while True:
            [window] = accessibility.windows(program.pid)
            said = [(n["name"], [c["role"] for c in bar["children"]])
                    for bar in desktop.descendants(window, "status bar") for n in bar["children"]]
            if said == [("10 Cicli", ["notification"])]:
                break
            self.assertLess(time.monotonic(), deadline, "the choice was not said: %r" % said)
            time.sleep(0.05)
        self.assertEqual(desktop.gadgets(window, "combo box")[0]["name"], "10 Cicli")

        desktop.xdotool("key", "--delay", "50", "Tab", "Tab", "space")   # START, then HELP
        help_window = self.info_window(program)
        self.keyboard_reaches(help_window)
        [_, shown] = accessibility.windows(program.pid)
        [area] = desktop.gadgets(shown, "text")
        self.assertEqual((area["focused"], area["caret"]), (True, 0), "not read from its first line")

        desktop.xdotool("key", "Escape")
        self.help_closed(program)
        self.keyboard_reaches(self.main)
        desktop.xdotool("key", "Escape")                                # the main window stays
        self.assertStillRunning(program)
        self.assertEqual(len(accessibility.windows(program.pid)), 1)

        desktop.xdotool("key", "--delay", "50", "Tab", "Tab", "space")   # from HELP: DONAZIONI, END
        self.assertEndsWithStatusZero(program)


if __name__ == "__main__":
    unittest.main(verbosity=2)
