"""What the DOS suites (DOSBox and QEMU) share: the built .COM programs, the display modes
they are drawn in, the cells whose colour or glyph the run chooses, and the report of a
display without EGA."""
import os

from support import screens

BUILD_DIR = os.environ.get("QUENLIX_DOS_BUILD_DIR", "")
PROGRAMS = {"quenlow": "QUENLOW.COM", "quenchip": "QUENCHIP.COM"}
BUILD_HINT = ("build them first: cmake --build on this build makes them (or, with QUENLIX_DOS_PROGRAMS off, "
              "cmake --preset dos && cmake --build --preset dos)")

GRAPHICS = (8, 200)  # cell height, display lines: mode 0Eh
TEXT = (14, 350)  # mode 03h on an EGA
EGA_REPORT = "{}: needs an EGA or VGA colour display (video mode 0Eh)"


def com_file(name):
    """The path of a built .COM program or test helper; fails when it is missing."""
    for folder in (BUILD_DIR, os.path.join(BUILD_DIR, "test-helpers")):
        path = os.path.join(folder, name)
        if os.path.isfile(path):
            return path
    raise AssertionError(f"{name} is not in {BUILD_DIR or '(QUENLIX_DOS_BUILD_DIR unset)'}: {BUILD_HINT}")


TITLE_COLOURS = screens.colour_choices("title")


def title_colours(row, column):
    """The title's rows in a colour the run chooses (the random source, the clock) may show any of its."""
    return TITLE_COLOURS.get(row)


def spinner_or_blank(row, column):
    """While the walk runs, row 1, column 1 shows any glyph of the turn."""
    if (row, column) == (1, 1):
        return [(" ", {0})] + [(glyph, {15}) for glyph in screens.glyphs()]
    return None
