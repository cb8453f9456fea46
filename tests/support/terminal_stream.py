"""What a program sent to its terminal, read back from the bytes themselves (as
pipe_output saves them): where a text was written in another colour than the time before.
The title's row 5 changes colour once a second of the program's own clock, so its
changes mark the program's seconds in the bytes."""
import re

from support.tmux import Screen
from support.waits import wait_until

# The title's row 5, a word of it that no other row holds.
CLOCK_WORD = b"hidden"


def colour_changes(data, text):
    """The offsets in data at which text is written in another foreground than it was
    written in the time before (the first time it is written too)."""
    pattern = re.compile(rb"\x1b\[([0-9;:]*)m|" + re.escape(text))
    fg, bg, bold = None, None, False
    last = None
    changes = []
    for m in pattern.finditer(data):
        if m.group(0).startswith(b"\x1b"):
            fg, bg, bold = Screen._apply(m.group(1).decode(), fg, bg, bold)
        elif not changes or fg != last:
            changes.append(m.start())
            last = fg
    return changes


def program_seconds(data):
    """The offsets in data at which a new second of the title's clock begins: its first
    frame. (The first offset only marks the first frame of row 5 that data holds.)"""
    return colour_changes(data, CLOCK_WORD)


def wait_for_seconds(read, count, seconds):
    """Waits until the bytes that read() gives hold count whole seconds of the title's
    clock past its first mark, and gives the marks."""
    def enough():
        marks = program_seconds(read())
        return marks if len(marks) > count + 1 else None

    return wait_until(enough, f"{count + 1} seconds of the title's clock", seconds)
