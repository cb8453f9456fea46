"""The DOS programs at the machine's speed: QUENLOW.COM and QUENCHIP.COM on QEMU's SeaBIOS
and SeaVGABIOS through the boot loader (targets/web/boot), under -icount shift=0, where the time
stamp counter counts instructions exactly; the loader reads it at every key wait, at the
first and the latest key poll, and around every video BIOS call and interrupt, whose
ticks are left out. Everything the program executes between two of those points is in a
figure, the video BIOS's part included.

QUENLOW walks segment FFFF (A20 on), which the loader fills with zeros and messages of 21
characters: first each message after a stretch of zeros of its own length, then after
stretches of runs of letters that are no message (no space in them), then messages side
by side. A walk of the segment's bytes as read back, step by step, tells how many zero
steps, progress glyphs and runs lie between two reports; from one key to the next is then
  a + offset x (zero steps) + glyph x (glyph steps) + run x (runs) + byte x (their bytes)
and a least-squares fit over the stretches gives
  per offset that starts no message: what one more such offset adds;
  per progress glyph: the rest of a glyph's step, over a plain offset's;
  per run that is not a message: its step, and what each of its bytes adds;
while between two of the messages side by side lies
  per report, drawn and cleared: the message's step, its report, the clear and the search line.
QUENCHIP gives
  per title pass: from the first key poll of the title screen to the last, per pass;
  the whole walk over SeaBIOS's live segment F000, from the title's key to the end, key
    waits left out.
Usage: PYTHONPATH=tests:tests/qemu python3 bench/qemu_dos_bench.py   (QUENLIX_QEMU_LOADER and
QUENLIX_DOS_BUILD_DIR set; bench/run.sh sets all three)"""

import machine
from machine import Machine

TARGETS = {"offset": 10, "glyph": 120, "report": 20000, "run": 80, "run byte": 10, "title": 40000,
           "walk": 5_000_000}
MESSAGE = b"the quick brown foxes"  # 21 characters, the mean of SeaBIOS's messages in F000
FIRST_MESSAGE = 0x1000  # from here on every offset has four hexadecimal digits
STRETCHES = [40 + 13 * i for i in range(16)] + [2000, 5000]  # zeros before each message
# Then stretches of (runs, their length) that are no message, each run ended by a zero.
RUN_STRETCHES = [(runs, length) for runs in (3, 11, 24) for length in (5, 23, 61, 99)]
SIDE_BY_SIDE = 8
TITLE_PASSES = 300  # the title's key is typed after at least these passes
RUN_BYTES = range(0x20, 0x7B)  # a run of text: space to lower-case z
SPINNER_TURN, SPINNER_STEP, GLYPHS = 269, 30, 8


def pattern():
    """Offsets 10h to FFFFh of segment FFFF: zeros, each stretch followed by a message, then
    stretches of runs that are no message, each after a message, then the messages side by
    side; each message and run ended by a zero."""
    data = bytearray(FIRST_MESSAGE - 0x10)
    for zeros in STRETCHES:
        data += MESSAGE + b"\0" + bytes(zeros)
    for runs, length in RUN_STRETCHES:
        data += MESSAGE + b"\0" + (bytes(ord("a") + i % 26 for i in range(length)) + b"\0") * runs + bytes(40)
    data += (MESSAGE + b"\0") * SIDE_BY_SIDE
    return bytes(data + bytes(0x10000 - 0x10 - len(data)))


def walk_steps(segment):
    """The walk's steps over the segment's bytes: (start offset, draws a glyph, the length of
    the run it starts, 0 for none)."""
    steps = []
    count = 0
    at = 0
    while at < len(segment):
        count = count + 1 if count < SPINNER_TURN else 1
        glyph = count % SPINNER_STEP == 0 and count // SPINNER_STEP <= GLYPHS
        start = at
        while at < len(segment) and segment[at] in RUN_BYTES:
            at += 1
        steps.append((start, glyph, at - start))
        at += 1
    return steps


def stretches(segment, reports):
    """Between each two reports: (zero steps, glyph steps, runs, their bytes), or None where a
    glyph falls on the step after the report or on the next message's own, which the fit
    leaves out."""
    steps = walk_steps(segment)
    index = {at: i for i, (at, _, _) in enumerate(steps)}
    found = []
    for a, b in zip(reports, reports[1:]):
        between = steps[index[a] + 1:index[b]]
        if steps[index[b]][1] or (between and between[0][1]):
            found.append(None)
        else:
            runs = [length for _, _, length in between if length]
            found.append((len(between) - len(runs), sum(glyph for _, glyph, _ in between), len(runs), sum(runs)))
    return found


def fit(points):
    """Least squares of cost = a + offset x zeros + glyph x glyphs + run x runs + byte x bytes
    over (zeros, glyphs, runs, bytes, cost); gives (a, offset, glyph, run, byte, worst miss)."""
    rows = [(1.0, *point[:-1]) for point in points]
    costs = [point[-1] for point in points]
    n = len(rows[0])
    normal = [[sum(r[i] * r[j] for r in rows) for j in range(n)] for i in range(n)]
    right = [sum(r[i] * c for r, c in zip(rows, costs)) for i in range(n)]
    for i in range(n):  # Gauss-Jordan on the n x n system
        pivot = max(range(i, n), key=lambda k: abs(normal[k][i]))
        normal[i], normal[pivot] = normal[pivot], normal[i]
        right[i], right[pivot] = right[pivot], right[i]
        for k in range(n):
            if k != i:
                factor = normal[k][i] / normal[i][i]
                normal[k] = [x - factor * y for x, y in zip(normal[k], normal[i])]
                right[k] -= factor * right[i]
    found = [right[i] / normal[i][i] for i in range(n)]
    worst = max(abs(sum(f * x for f, x in zip(found, row)) - c) for row, c in zip(rows, costs))
    return (*found, worst)


def between_keys(records):
    """From each key wait's return to the next wait's call: (instructions, of them in the video
    BIOS), interrupts left out."""
    return [(b.called - a.returned - (b.irq_ticks - a.irq_ticks), b.video_ticks - a.video_ticks)
            for a, b in zip(records, records[1:])]


def measure_quenlow():
    plant = pattern()
    with Machine("QUENLOW.COM", a20=True, plants=[(0xFFFF, 0x10, plant)], icount=True) as m:
        info = m.take_every_key_wait()
        records = m.records(info.waits)
        segment = m.memory(0xFFFF0, 0x10) + m.memory(0x100000, 0xFFF0)
        status = m.exit_status()
    reports = [at for at, _, length in walk_steps(segment)
               if at >= FIRST_MESSAGE and segment[at:at + length] == MESSAGE]
    if status != 0 or info.waits != len(reports) + 1:
        raise AssertionError(f"the run ended with status {status} after {info.waits} key waits, "
                             f"not after {len(reports) + 1}")
    costs = between_keys(records[1:])
    gaps = stretches(segment, reports)
    fitted = len(STRETCHES) + len(RUN_STRETCHES)
    points = [(*gap, cost) for gap, (cost, _) in zip(gaps[:fitted], costs) if gap]
    a, offset, glyph, run, run_byte, worst = fit(points)
    glyph_bios = fit([(*gap, bios) for gap, (_, bios) in zip(gaps[:fitted], costs) if gap])[2]
    side = [c for c in costs[fitted:] if c]
    report = sorted(side)[len(side) // 2]
    print(f"offsets that start no message:  {offset:,.2f} instructions each")
    print(f"progress glyph:                 {glyph:,.0f} instructions each, {round(glyph_bios):,} of them in the video BIOS "
          f"(the rest of a glyph's step, over a plain offset's)")
    print(f"run that is not a message:      {run:,.0f} instructions each, and {run_byte:,.1f} a byte")
    print(f"report, drawn and cleared:      {report[0]:,} instructions each, {report[1]:,} of them in the video BIOS")
    print(f"  from {len(points)} stretches of {min(p[0] for p in points)} to {max(p[0] for p in points)} zero "
          f"steps and up to {max(p[2] for p in points)} runs of up to {max(length for _, length in RUN_STRETCHES)} "
          f"bytes between reports, fitted to within {worst:,.0f} instructions (a report and its stretch's ends: "
          f"{a:,.0f}); the median of {len(side)} reports of {len(MESSAGE)} characters side by side")
    return {"offset": offset, "glyph": glyph, "run": run, "run byte": run_byte, "report": report[0]}


def measure_quenchip():
    with Machine("QUENCHIP.COM", icount=True) as m:
        info = m.take_every_key_wait(polls=TITLE_PASSES)
        records = m.records(info.waits)
        end = m.exit_record()
        m.exit_status()
    passes = info.polls - 1
    title = (info.last_poll - info.first_poll - (info.last_poll_irq - info.first_poll_irq)) / passes
    waiting = sum(r.returned - r.called for r in records[1:])
    total = end.called - records[0].returned - waiting - (end.irq_ticks - records[0].irq_ticks)
    print(f"title pass:                     {title:,.0f} instructions each, over {passes:,} passes "
          f"(the loader's own 25 a poll in them)")
    print(f"whole walk:                     {total:,} instructions, {end.video_ticks - records[0].video_ticks:,} of "
          f"them in the video BIOS (QUENCHIP over the live segment F000, {info.waits - 1} reports, from the title's "
          f"key to the end, key waits left out)")
    return {"title": title, "walk": total}


def verdict(name, text, value):
    target = TARGETS[name]
    if value is None:
        return f"target: {text}, at most {target:,}: MISSED (not measured, see above)"
    def shown(number):
        return f"{number:,.1f}" if number < 100 else f"{number:,.0f}"

    if value <= target:
        return f"target: {text}, at most {target:,}: met ({shown(value)})"
    return f"target: {text}, at most {target:,}: MISSED ({shown(value)}, {shown(value - target)} over)"


def main():
    names = {"offset": "DOS instructions per offset that starts no message",
             "glyph": "DOS instructions per progress glyph, video BIOS included",
             "report": "DOS instructions per report drawn and cleared, video BIOS included",
             "run": "DOS instructions per run that is not a message, its bytes aside",
             "run byte": "DOS instructions per byte of a run that is not a message",
             "title": "DOS instructions per title pass (QUENCHIP), video BIOS included",
             "walk": "DOS instructions for the whole QUENCHIP walk over the live F000, key waits left out"}
    reason = machine.cannot_start()
    figures = {}
    if reason:
        print(f"not measured: QEMU cannot start here: {reason}")
    else:
        print("== QUENLOW and QUENCHIP on QEMU's SeaBIOS and SeaVGABIOS, -icount shift=0: the time stamp counter "
              "counts instructions")
        for measure in (measure_quenlow, measure_quenchip):
            try:
                figures.update(measure())
            except AssertionError as e:
                print(f"not measured: {e}")
    for name, text in names.items():
        print(verdict(name, text, figures.get(name)))


if __name__ == "__main__":
    main()
