"""The real Linux program started for one test: its texts, the places a person
clicks, and the start and end every test shares."""
import os
import shutil
import tempfile
import time
import unittest

import desktop

EXECUTABLE = os.environ["ESTRAZIA_PROGRAM"]
MAIN_TITLE = " Vendral - Estrazia V1.0 - Aggiornamento Novembre 2008"
HELP_LINES = [
    " Estrazione di numeri effettuata con algoritmo propietario",
    " che genera numeri casuali, basandosi sul Teorema di Cochran.",
    " Le tabelle statistiche sono elaborate sulle estrazioni avvenute",
    " sulla sola ruota di Roma del Lotto Italiano",
    " Buona Fortuna.",
]
DONATION_LINES = [
    " Se ritieni utile questo software o fai una vincita grazie ad esso,",
    " puoi fare una donazione cliccando sul pulsante sottostante.",
    " Grazie.",
]
# The maker's donation page as the build was configured, handed over unchanged.
DONATION_ADDRESS = os.environ["ESTRAZIA_DONATION_URL"]
# Client-area centres of the main window's buttons.
START, HELP, DONAZIONI, END = (247, 191), (347, 191), (447, 191), (547, 191)
DONA = (300, 223)
CYCLES = (130, 196)
# Screen pixels inside the banner's and the first number label's borders.
BANNER = (10 + 70 + 2, 5 + 35 + 2, 536, 32)
FIRST_NUMBER = (10 + 70 + 2, 5 + 95 + 2, 96, 46)
# A draw of five cycles pauses 5 s in all; equal numbers can make START draw
# again, up to eleven times, and a busy machine adds to each.
DRAW_PAUSES = 5.0
DRAWS_AT_MOST = 11 * DRAW_PAUSES + 30.0


class ProgramTest(unittest.TestCase):
    program_dir = os.path.dirname(EXECUTABLE)

    def setUp(self):
        self.scratch = tempfile.mkdtemp(prefix="estrazia-e2e-")
        self.addCleanup(shutil.rmtree, self.scratch, True)
        self.browser_record = os.path.join(self.scratch, "browser")

    def launch(self, executable=EXECUTABLE):
        # Started from elsewhere: the program must find its icon beside itself.
        program = desktop.Program(executable, cwd=self.scratch, browser_record=self.browser_record)
        self.addCleanup(program.stop)
        # A first start on a fresh machine also starts the accessibility
        # registry and fills caches: allow it more than a warm start needs.
        try:
            self.main = desktop.wait_for_windows(program.pid, desktop.pattern(MAIN_TITLE), timeout=30.0)[0]
        except AssertionError as failure:
            raise AssertionError("%s; running: %s; program output: %r"
                                 % (failure, program.running(), program.output())) from None
        return program

    def assertEndsWithStatusZero(self, program):
        self.assertEqual(program.wait(), 0)

    def assertStillRunning(self, program, settle=0.3):
        time.sleep(settle)
        self.assertTrue(program.running(), "the program ended")

    def info_window(self, program, timeout=10.0):
        return desktop.wait_for_windows(program.pid, "Help", timeout=timeout)[0]

    def help_closed(self, program):
        desktop.wait_for_windows(program.pid, "Help", count=0)
