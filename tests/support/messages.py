"""The rule of what counts as a message and where a report shows it, written here
independently of the programs' code: what every suite expects of a walk."""

SEABIOS = "/usr/share/seabios/bios.bin"  # Debian package seabios
REJECTED = set(b'$^%_&#:+-@"*')


def expected_messages(segment):
    """(offset, text) of every message in 64 KB of bytes, in walk order."""
    found = []
    position = 0
    while position <= 0xFFFF:
        start = position
        candidate = bytearray()
        while position <= 0xFFFF and 32 <= segment[position] <= 122 and len(candidate) <= 100:
            candidate.append(segment[position])
            position += 1
        if len(candidate) <= 100 and 5 <= len(candidate) and 32 in candidate and not REJECTED & set(candidate):
            found.append((start, candidate.decode("ascii")))
        position += 1
    return found


def report_rows(prefix, offset, text, searching):
    """The rows (from 2) of a report's screen and their colours, for a text of at most 79
    characters or of 80 to 100 characters."""
    rows = {2: (searching, 15), 4: ("Message found at chip segment/offset:", 4),
            5: (f"{prefix}{offset:X}***", 4), 7: ("The message reads:", 3)}
    if len(text) <= 79:
        rows[9] = (" " + text, 14)
        extra = 0
    else:
        rows[9] = ("", 14)
        rows[10] = (text[:80], 14)
        if len(text) > 80:
            rows[11] = (text[80:], 14)
        extra = 1 if len(text) == 80 else 2
    rows.update({11 + extra: ("Length is:", 3), 12 + extra: (f" {len(text)}", 3), 13 + extra: ("or", 3),
                 14 + extra: (f" {len(text):X} in hexdecimal.", 3), 17 + extra: ("Press a key", 7)})
    return rows
