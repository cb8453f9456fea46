"""Screenshots of the DOSBox window as PC colour numbers, and their text cells matched
glyph by glyph with the font of the BIOS that drew them."""

# The EGA palette as DOSBox draws it, by PC colour number.
PALETTE = [
    (0x00, 0x00, 0x00), (0x00, 0x00, 0xAA), (0x00, 0xAA, 0x00), (0x00, 0xAA, 0xAA),
    (0xAA, 0x00, 0x00), (0xAA, 0x00, 0xAA), (0xAA, 0x55, 0x00), (0xAA, 0xAA, 0xAA),
    (0x55, 0x55, 0x55), (0x55, 0x55, 0xFF), (0x55, 0xFF, 0x55), (0x55, 0xFF, 0xFF),
    (0xFF, 0x55, 0x55), (0xFF, 0x55, 0xFF), (0xFF, 0xFF, 0x55), (0xFF, 0xFF, 0xFF),
]
COLOUR_OF_RGB = {bytes(rgb): n for n, rgb in enumerate(PALETTE)}
# DOSBox's machine vgaonly draws the same colours through the DAC, whose 6-bit levels 15h,
# 2Ah and 3Fh it widens by two zero bits, into a window of 16-bit colour (5 bits of red and
# blue, 6 of green).
VGA_LEVELS = {0x00: 0x00, 0x55: 0x54, 0xAA: 0xA8, 0xFF: 0xFC}
COLOUR_OF_VGA_RGB = {bytes((VGA_LEVELS[r] & 0xF8, VGA_LEVELS[g] & 0xFC, VGA_LEVELS[b] & 0xF8)): n
                     for n, (r, g, b) in enumerate(PALETTE)}


def from_ppm(shot, colour_of_rgb=COLOUR_OF_RGB):
    """A binary PPM screenshot as (width, height, rows of PC colour numbers, -1 for others),
    its colours looked up in colour_of_rgb (DOSBox's palette unless given)."""
    magic, size, maxval, pixels = shot.split(b"\n", 3)
    width, height = map(int, size.split())
    if magic != b"P6" or maxval != b"255":
        raise AssertionError("unexpected screenshot format")
    rows = []
    for y in range(height):
        line = pixels[y * width * 3:(y + 1) * width * 3]
        rows.append([colour_of_rgb.get(line[i:i + 3], -1) for i in range(0, width * 3, 3)])
    return width, height, rows


def load_font(path, height):
    """The glyphs of a font that DUMPMEM saved, height bytes each, the top line first and
    its leftmost pixel in the high bit."""
    with open(path, "rb") as f:
        data = f.read()
    return [data[i:i + height] for i in range(0, len(data), height)]


def cell_pixels(picture, row, column, cell_height, lines):
    """The colours of one cell's pixels, cell_height lines of 8, from a picture whose
    display lines are each shown as picture height / lines window rows."""
    width, height, rows = picture
    sx, sy = width // 640, height // lines
    top = (row - 1) * cell_height
    left = (column - 1) * 8
    return [[rows[(top + y) * sy][(left + x) * sx] for x in range(8)] for y in range(cell_height)]


def glyph_matches(pixels, glyph, colours):
    """A cell shows the glyph when exactly its set bits are lit, each in one of colours; with
    no glyph, when every lit pixel is in one of colours."""
    if glyph is None:
        return all(p == 0 or p in colours for line in pixels for p in line)
    for y, bits in enumerate(glyph):
        for x in range(8):
            p = pixels[y][x]
            if bits & (0x80 >> x):
                if p not in colours:
                    return False
            elif p != 0:
                return False
    return True


def row_text(picture, row, font, cell_height, lines):
    """Reads a row of the picture back as text, a glyph in any colour a character; a cell
    that shows no glyph of font reads as "?"."""
    text = ""
    for c in range(1, 81):
        pixels = cell_pixels(picture, row, c, cell_height, lines)
        lit = {p for line in pixels for p in line if p}
        ch = next((chr(n) for n in range(32, 128) if glyph_matches(pixels, font[n], lit)), "?")
        text += ch
    return text


def picture_mismatches(picture, screen, font, cell_height, lines, allow=None):
    """Rows whose cells do not show what the model holds: each character's glyph lit in its
    colour on black. allow(row, column) may give other (character, colours) choices for a
    cell (character None: any pixels in those colours), or a set of colours for the
    model's character."""
    width, height, _ = picture
    if width % 640 or height % lines or width // 640 == 0 or height // lines == 0:
        return [f"the window is {width} x {height}, not a multiple of 640 x {lines}"]
    rows = []
    for r in range(1, 26):
        text, colours = screen["text"][r - 1], screen["colours"][r - 1]
        bad, seen = [], set()
        for c in range(1, 81):
            pixels = cell_pixels(picture, r, c, cell_height, lines)
            seen.update(p for line in pixels for p in line if p)
            choices = [(text[c - 1], {int(colours[c - 1], 16)})]
            if allow:
                extra = allow(r, c)
                if isinstance(extra, set):
                    choices = [(text[c - 1], extra)]
                elif extra:
                    choices += extra
            if not any(glyph_matches(pixels, None if ch is None else font[ord(ch)], cols) for ch, cols in choices):
                bad.append(c)
        if bad:
            rows.append(f"row {r} columns {bad[0]}-{bad[-1]}: want {text.rstrip()!r} in colours "
                        f"{colours.rstrip('0')}, the picture shows colours {sorted(seen)}")
    return rows
