"""The screen models of tests/screens (README.md there: the format) for the Python suites:
each screen as 25 rows of 80 characters and 80 colour digits."""
import os

from support.messages import walk_steps

FOLDER = os.path.join(os.path.dirname(os.path.dirname(os.path.abspath(__file__))), "screens")
ROWS, COLUMNS = 25, 80


def _fields(name):
    """The lines of a screen file as lists of fields, quotes taken off the texts."""
    with open(os.path.join(FOLDER, name)) as f:
        for line in f.read().split("\n"):
            if line and not line.startswith("#"):
                yield [field[1:-1] if field.startswith('"') else field for field in line.split("\t")]


def profile(program):
    """The program's words, by name."""
    lines = list(_fields("profiles.tsv"))
    column = lines[0].index(program)
    return {line[0]: line[column] for line in lines[1:]}


def _layout(name):
    layout = {"rows": [], "colours": {}, "shifts": [], "cursor": None, "glyphs": ""}
    for fields in _fields(name + ".screen"):
        kind = fields[0]
        if kind == "colour":
            layout["colours"][fields[1]] = (int(fields[2]), int(fields[3]))
        elif kind == "shift":
            layout["shifts"].append(tuple(int(f) for f in fields[1:4]))
        elif kind == "cursor":
            layout["cursor"] = (int(fields[1]), int(fields[2]))
        elif kind == "glyphs":
            layout["glyphs"] = fields[1]
        else:
            layout["rows"].append(fields)
    return layout


def glyphs():
    """The glyphs the walk's row 1 turns through, in order."""
    return _layout("report")["glyphs"]


def colour_choices(name):
    """{row: the colours it may take} for each row in a colour the run chooses."""
    layout = _layout(name)
    return {int(fields[0]): set(range(layout["colours"][fields[2]][0], layout["colours"][fields[2]][1] + 1))
            for fields in layout["rows"] if fields[2] in layout["colours"]}


def screen(name, program, words=None, colours=None, first=False):
    """The screen of tests/screens/NAME.screen for program, its {words} filled in from the
    program's and from words, a chosen colour from colours (else its lowest), first saying
    whether the first report is still to be answered: {"text": 25 rows, "colours": 25 rows of
    hexadecimal digits, "cursor": (row, column) or None}."""
    layout = _layout(name)
    values = dict(profile(program))
    values.update(words or {})
    text = values.get("text")
    if text is not None:
        values.update({"length": str(len(text)), "length-hex": f"{len(text):X}", "text-head": text[:80],
                       "text-tail": text[80:]})
    length = len(text) if text is not None else 0
    shift = sum(rows for low, high, rows in layout["shifts"] if low <= length <= high)
    cells = [[" "] * COLUMNS for _ in range(ROWS)]
    digits = [["0"] * COLUMNS for _ in range(ROWS)]
    for fields in layout["rows"]:
        row_field, column, colour, line, condition = fields[0], int(fields[1]), fields[2], fields[3], fields[4:]
        if condition == ["first"] and not first:
            continue
        if condition[:1] == ["length"] and not int(condition[1]) <= length <= int(condition[2]):
            continue
        row = int(row_field.rstrip("+")) + (shift if row_field.endswith("+") else 0)
        for word, value in values.items():
            line = line.replace("{" + word + "}", value)
        if colour in layout["colours"]:
            colour = "0123456789ABCDEF"[(colours or {}).get(colour, layout["colours"][colour][0])]
        for c, ch in enumerate(line, column - 1):
            cells[row - 1][c], digits[row - 1][c] = ch, colour
    return {"text": ["".join(r) for r in cells], "colours": ["".join(r) for r in digits], "cursor": layout["cursor"]}


def report(program, offset, text, first=False, glyph=""):
    """The screen that waits at the report of text at offset."""
    return screen("report", program, {"offset": f"{offset:X}", "text": text, "glyph": glyph}, first=first)


def model(program, segment):
    """Every screen a walk over segment (64 KB of bytes, or the path of a file of them)
    shows: {"title" (colours at their lowest), "header", "waits" (one screen per report),
    "final", "cursor"}."""
    if isinstance(segment, str):
        with open(segment, "rb") as f:
            segment = f.read()
    if len(segment) != 0x10000:
        raise AssertionError(f"a segment is 65536 bytes, not {len(segment)}")
    order = glyphs()
    waits = []
    last = 0
    for step, offset, text in walk_steps(segment):
        # The glyph turns at every 30th step of a count that starts again after 269, eight
        # turns a round; row 1 keeps the last one drawn since the report before cleared it.
        glyph = ""
        for s in range(last + 1, step + 1):
            count = (s - 1) % 269 + 1
            if count % 30 == 0 and count <= 240:
                glyph = order[(count // 30 - 1) % len(order)]
        waits.append(report(program, offset, text, first=not waits, glyph=glyph))
        last = step
    final = screen("completion", program)
    return {"title": screen("title", program), "header": screen("header", program, {"glyph": ""}, first=True),
            "waits": waits, "final": final, "cursor": final["cursor"]}


def model_rows(screen):
    """A screen as (text, colours) per row, from row 1, as tmux.Screen gives them: trailing
    spaces dropped, a space's colour not shown."""
    rows = []
    for text, colours in zip(screen["text"], screen["colours"]):
        rows.append((text.rstrip(), "".join(" " if ch == " " else c for ch, c in zip(text, colours)).rstrip()))
    return rows
