"""The DOS programs in a DOSBox window under Xvfb: keys typed into the window, and each
screenshot's cells checked, glyph and colour, against what the screen model holds."""
import sys
import unittest

from display import Display, Window
from session import WAIT_SECONDS, SessionTest
from support.dos import GRAPHICS, PROGRAMS, TEXT, spinner_or_blank, title_colours
from support.picture import (COLOUR_OF_RGB, COLOUR_OF_VGA_RGB, cell_pixels, glyph_matches, load_font,
                             picture_mismatches, row_text)
from support import saved_screen
from support.saved_screen import SavedScreen, text_mismatches
from support.screens import model

TEXT_VGA = (16, 400)  # mode 03h on a VGA


def cursor_cell(row, column):
    """The cursor, shown at the end, may blink in its cell."""
    return [(None, {7})] if (row, column) == (9, 1) else None


def shows_report(picture, font):
    """A report is complete once "Press a key" is drawn, on row 17, 18 or 19."""
    for row in (17, 18, 19):
        cells = [cell_pixels(picture, row, c, *GRAPHICS) for c in range(1, 12)]
        if all(glyph_matches(p, font[ord(ch)], {7}) for p, ch in zip(cells, "Press a key")):
            return True
    return False


def in_text_mode(picture):
    return picture[1] % TEXT[1] == 0


class ScreensTest(SessionTest):
    program = None
    segment = None
    cycles = "fixed 10000"
    # Text mode 03h: lines of the font and display lines, and the font's name for DUMPMEM.
    text_mode = TEXT
    text_font = "FONT14"
    palette = COLOUR_OF_RGB
    # Whether the completion screen is checked in the window's picture, or else in the text
    # screen that SAVESCR saves.
    text_picture = True

    @property
    def label(self):
        return self.program

    def setUp(self):
        self.display = Display().__enter__()
        self.addCleanup(self.display.__exit__)
        super().setUp()
        name = PROGRAMS[self.program][:-4]
        self.session.start_windowed([f"DUMPMEM {self.segment} SEGMENT.BIN", "DUMPMEM FONT8 FONT8.BIN",
                                     f"DUMPMEM {self.text_font} TEXTFONT.BIN", name, "SAVESCR SCREEN.BIN",
                                     "PAUSE > NUL"], self.display.name)
        self.window = Window(self.display, self.session, self.palette)
        self.model = model(self.program, self.session.wait_for_file("SEGMENT.BIN", 65536))
        self.font8 = load_font(self.session.wait_for_file("FONT8.BIN", 128 * 8), 8)
        height = self.text_mode[0]
        self.text_glyphs = load_font(self.session.wait_for_file("TEXTFONT.BIN", 256 * height), height)

    def wait_for(self, screen, what, allow=None, mode=GRAPHICS):
        font = self.font8 if mode == GRAPHICS else self.text_glyphs
        return self.window.wait_for_picture(lambda p: picture_mismatches(p, screen, font, *mode, allow), what)

    def see_title_then_press_a_key(self):
        self.wait_for(self.model["title"], "the title screen", title_colours)
        self.window.key()

    def see_completion_and_end(self):
        if self.text_picture:
            self.wait_for(self.model["final"], "the completion screen", cursor_cell, self.text_mode)
        saved = SavedScreen(self.session.wait_for_file("SCREEN.BIN", saved_screen.SIZE))
        if not self.text_picture:
            self.assertEqual(text_mismatches(saved, self.model["final"]), [])
        self.assert_ended_normally(saved)
        self.window.key()  # the pause after the program
        self.assertEqual(self.session.process.wait(timeout=WAIT_SECONDS), 0)


class Quenchip(ScreensTest):
    program = "quenchip"
    segment = "F000"
    # Slow enough that the walk up to the first report (the first message at E00Eh) shows
    # the header alone for about a second: at 1000 a millisecond, since the walk's runs became
    # cheaper, a loaded host could miss it between the key and the first look.
    cycles = "fixed 300"

    def test_title_search_header_reports_and_completion(self):
        self.assertNotEqual(self.model["waits"], [], "the model finds no message in DOSBox's F000")
        self.see_title_then_press_a_key()
        self.wait_for(self.model["header"], "the search header", spinner_or_blank)
        for number, report in enumerate(self.model["waits"], 1):
            self.wait_for(report, f"report {number}")
            self.window.key()
        self.see_completion_and_end()


# The same on DOSBox's VGA adapters, whose display memory takes the planes' writes in code
# of its own, and whose text mode is 8 x 16 in 400 lines.
class QuenchipS3(Quenchip):
    machine = "svga_s3"
    text_mode = TEXT_VGA
    text_font = "FONT16"


class QuenchipVgaOnly(QuenchipS3):
    machine = "vgaonly"
    palette = COLOUR_OF_VGA_RGB
    # Its text-mode picture is not one the cell matcher here reads: the completion screen is
    # checked in the saved text screen instead.
    text_picture = False


class Stopping(ScreensTest):
    """Ctrl-C typed into the window while the walk runs and while a report waits. (Ctrl-Break
    typed there does not reach DOSBox 0.74's PC; the QEMU suite types it in the walk.)"""

    program = "quenchip"
    segment = "F000"
    # The walk up to the first report takes two seconds here.
    cycles = "fixed 500"

    def assert_stopped(self):
        saved = SavedScreen(self.session.wait_for_file("SCREEN.BIN", saved_screen.SIZE))
        self.assertEqual((saved.status, saved.ending), (2, 0), "exit status, kind of ending")
        self.assertEqual(saved.mode, 0x03, "the mode found at start was not set again")
        self.assertEqual(saved.keys_left, 0)
        self.window.key()  # the pause after the program
        self.assertEqual(self.session.process.wait(timeout=WAIT_SECONDS), 0)

    def test_ctrl_c_in_the_walk(self):
        self.see_title_then_press_a_key()
        self.wait_for(self.model["header"], "the search header", spinner_or_blank)
        self.window.key("ctrl+c")
        self.assert_stopped()

    def test_ctrl_c_at_a_report(self):
        self.see_title_then_press_a_key()
        self.wait_for(self.model["waits"][0], "the first report")
        self.window.key("ctrl+c")
        self.assert_stopped()


class Quenlow(ScreensTest):
    program = "quenlow"
    segment = "FFFF"

    def location(self, picture):
        return row_text(picture, 5, self.font8, *GRAPHICS)

    def report_line(self, picture):
        """Where a report's message lies, its length and what it reads, as the window shows them."""
        rows = [row_text(picture, r, self.font8, *GRAPHICS) for r in range(1, 26)]
        location = rows[4].strip()
        length = int(rows[11]) if rows[11].strip().isdigit() else 0
        text = rows[8][1:1 + length] if length < 80 else (rows[9] + rows[10])[:length]
        return f"{location} {length} {text!r}"

    def test_title_first_report_with_the_note_and_completion(self):
        # The first messages lie in DOS's own data, which stays put; later ones depend on
        # what is loaded, the program itself included, so they are only counted.
        self.see_title_then_press_a_key()
        picture = self.wait_for(self.model["waits"][0], "the first report")
        reports = [self.report_line(picture)]
        while True:
            self.assertLess(len(reports), 255, "the reports never end")
            self.window.key()
            previous = self.location(picture)

            # A new report is drawn whole once "Press a key" is under a new location and the
            # picture stays as it is from one look to the next, a tenth of a second of the
            # PC's time apart: a look may catch a report half drawn, its location with it,
            # and a key typed then would be one too many.
            last = [None]

            def moved_on(p):
                steady, last[0] = p == last[0], p
                if in_text_mode(p) or (steady and shows_report(p, self.font8) and self.location(p) != previous):
                    return []
                return ["neither a new report drawn whole nor the completion screen"]

            picture = self.window.wait_for_picture(moved_on, "another report or the completion screen")
            if in_text_mode(picture):
                break
            reports.append(self.report_line(picture))
        print(f"\nquenlow: {len(reports)} reports in the DOSBox window:", *reports, sep="\n  ", file=sys.stderr)
        self.see_completion_and_end()


if __name__ == "__main__":
    unittest.main()
