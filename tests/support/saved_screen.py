"""The text screen that the SAVESCR helper saves in a DOSBox session once a program has
ended, and its comparison, cell by cell, with the screen model's."""

SIZE = 4010  # the file's bytes


class SavedScreen:
    """What SAVESCR wrote: the 80 x 25 text cells, the video mode, the cursor, the exit
    status of the program before it, the keystrokes left in the keyboard buffer, and the
    rows of text and the character height the display shows."""

    def __init__(self, path):
        with open(path, "rb") as f:
            data = f.read()
        if len(data) != SIZE:
            raise AssertionError(f"{path}: {len(data)} bytes, not {SIZE}")
        self.cells = [[(chr(data[(r * 80 + c) * 2]), data[(r * 80 + c) * 2 + 1]) for c in range(80)]
                      for r in range(25)]
        self.mode = data[4000]
        self.cursor = (data[4001] + 1, data[4002] + 1)
        self.cursor_shape = (data[4003], data[4004])
        self.status, self.ending = data[4005], data[4006]
        self.keys_left = data[4007]
        self.rows, self.char_height = data[4008] + 1, data[4009]

    def row_text(self, row):
        """Row (from 1) as its 80 characters."""
        return "".join(ch for ch, _ in self.cells[row - 1])


def text_mismatches(saved, screen):
    """Rows where the saved text screen differs from the model's: each cell's character, and
    its attribute: the model's colour on black, or for a blank cell any black cell."""
    rows = []
    for r in range(25):
        want_text, want_colours = screen["text"][r], screen["colours"][r]
        bad = []
        for c in range(80):
            ch, attr = saved.cells[r][c]
            fg = int(want_colours[c], 16)
            good = ch == want_text[c] and (attr == fg if fg else attr in (0x00, 0x07))
            if not good:
                bad.append(c + 1)
        if bad:
            got = saved.row_text(r + 1)
            attrs = "".join(f"{a:02X}"[-1] for _, a in saved.cells[r])
            rows.append(f"row {r + 1} columns {bad[0]}-{bad[-1]}:\n  want {want_text!r}\n       {want_colours}\n"
                        f"  got  {got!r}\n       {attrs}")
    return rows
