"""The rule of what counts as a message and what a walk finds, written here
independently of the programs' code: what every suite expects of a walk."""

SEABIOS = "/usr/share/seabios/bios.bin"  # Debian package seabios
REJECTED = set(b'$^%_&#:+-@"*')


def expected_messages(segment):
    """(offset, text) of every message in 64 KB of bytes, in walk order."""
    return [(offset, text) for _, offset, text in walk_steps(segment)]


def walk_steps(segment):
    """(step, offset, text) of every message in 64 KB of bytes, in walk order: a step reads
    one candidate (none, or up to 101 characters) and the byte after it."""
    found = []
    position = 0
    step = 0
    while position <= 0xFFFF:
        step += 1
        start = position
        candidate = bytearray()
        while position <= 0xFFFF and 32 <= segment[position] <= 122 and len(candidate) <= 100:
            candidate.append(segment[position])
            position += 1
        if len(candidate) <= 100 and 5 <= len(candidate) and 32 in candidate and not REJECTED & set(candidate):
            found.append((step, start, candidate.decode("ascii")))
        position += 1
    return found
