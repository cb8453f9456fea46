"""The DOS walk at the machine's speed: QUENLOW.COM on QEMU's SeaBIOS and SeaVGABIOS through
the test loader (tests/qemu), under -icount shift=0, where the time stamp counter counts
instructions exactly. The loader fills segment FFFF (A20 on) with zeros up to offset
7FFFh and then messages side by side, and reads the counter at every key wait and around
every video BIOS call. Prints, beside their targets:
  per offset that starts no message: what one more such offset adds between two glyphs
    (the glyphs come 30 and 59 steps apart, so two distances give it);
  per progress glyph: the rest of a glyph step, the video BIOS's call(s) included;
  per report, drawn and cleared: from one key to the next between two reports of
    messages side by side (the message's step, its report, the clear and the search line).
Then the whole QUENCHIP walk over the live segment F000, for scale.
Usage: PYTHONPATH=tests:tests/qemu python3 bench/qemu_dos_bench.py   (QUENLIX_QEMU_LOADER and
QUENLIX_DOS_BUILD_DIR set; bench/run.sh sets all three)"""
import collections
import statistics

import machine
from machine import Machine

TARGETS = {"offset": 40, "glyph": 6000, "report": 1000000}
QUIET_END = 0x8000  # offsets 10h up to here are zeros
MESSAGE = b"the quick brown foxes"  # 21 characters, the mean of SeaBIOS's messages in F000
MESSAGES = 8
SET_CURSOR, WRITE_CHARACTER, WRITE_STRING = 0x02, 0x09, 0x13  # int 10h functions


def pattern():
    """Offsets 10h to FFFFh of segment FFFF: zeros, then the messages, each ended by a zero."""
    data = bytearray(0x10000 - 0x10)
    for i in range(MESSAGES):
        at = QUIET_END + i * (len(MESSAGE) + 1) - 0x10
        data[at:at + len(MESSAGE)] = MESSAGE
    return bytes(data)


def glyphs(calls, probe):
    """The glyph steps of the zero stretch: (distances from one glyph's character write to
    the next, video BIOS ticks per glyph). A glyph is a character written at row 1, column 1
    (BIOS row 0, column 0); the calls since the one before are its own."""
    events = []  # (the character write's call time, the BIOS ticks since the last glyph)
    ticks = 0
    cursor = None
    for call in calls:
        ticks += call.ticks - probe.inside
        function = call.ax >> 8
        if function == SET_CURSOR:
            cursor = call.dx
        if (function == WRITE_CHARACTER and cursor == 0) or (function == WRITE_STRING and call.dx == 0):
            events.append((call.called, ticks))
            ticks = 0
    events = events[1:]  # the first glyph's ticks take in the title's clear and the search header
    distances = [b[0] - a[0] for a, b in zip(events, events[1:])]
    return distances, statistics.median(t for _, t in events)


class Probe:
    """The loader's own instructions in each video call: all of them, and those it counts
    as inside the call (a call to a bare IRET counts one instruction there, the IRET)."""

    def __init__(self, info):
        self.total = info.probe - 3  # the rdtsc pair and the move between them
        self.inside = info.probe_inside - 1


def measure_walk(loader_note):
    with Machine("QUENLOW.COM", a20=True, plants=[(0xFFFF, 0x10, pattern())], log_video=True, icount=True) as m:
        info = m.take_every_key_wait()
        records = m.records(info.waits)
        calls = m.video_calls(info.logged)
        probe = Probe(info)
        status = m.exit_status()
    if status != 0 or info.waits != MESSAGES + 1:
        raise AssertionError(f"the run ended with status {status} after {info.waits} key waits")
    first_report = records[1].called
    distances, glyph_bios = glyphs([c for c in calls if c.called < first_report], probe)
    # Seven of a turn's eight glyphs are 30 steps from the one before, one is 59: the two
    # distances that come up most (an interrupt makes one of its own).
    near, far = sorted(d for d, _ in collections.Counter(distances).most_common(2))
    # Both distances hold one glyph step and the plain steps before it.
    offset = (far - near) / 29
    glyph = near - 30 * offset - probe.total
    intervals = []
    for a, b in zip(records[1:], records[2:]):
        n = b.video_calls - a.video_calls
        total = b.called - a.returned - (b.irq_ticks - a.irq_ticks) - probe.total * n
        bios = b.video_ticks - a.video_ticks - probe.inside * n
        intervals.append((total, bios, n))
    report = sorted(intervals)[len(intervals) // 2]
    print(f"offsets that start no message:  {offset:,.2f} instructions each "
          f"(glyphs {near:,.0f} and {far:,.0f} instructions apart, 30 and 59 steps)")
    print(f"progress glyph:                 {glyph:,.0f} instructions each, {glyph_bios:,.0f} of them in the video BIOS")
    print(f"report, drawn and cleared:      {report[0]:,} instructions each, {report[1]:,} of them in the video BIOS "
          f"({report[2]} calls)")
    print(f"  {loader_note}; the loader's own instructions, {probe.total} a video call, are left out")
    return {"offset": offset, "glyph": glyph, "report": report[0]}


def measure_quenchip():
    """The whole walk over SeaBIOS's live segment F000, key waits left out, for scale."""
    with Machine("QUENCHIP.COM", icount=True) as m:
        info = m.take_every_key_wait()
        records = m.records(info.waits)
        end = m.exit_record()
        m.exit_status()
    waiting = sum(r.returned - r.called for r in records[1:])
    total = end.called - records[0].returned - waiting - (end.irq_ticks - records[0].irq_ticks)
    print(f"QUENCHIP over the live segment F000, {info.waits - 1} reports: {total:,} instructions from the title's "
          f"key to the end, key waits left out, {end.video_ticks - records[0].video_ticks:,} of them in the video BIOS")


def verdict(name, text, value):
    target = TARGETS[name]
    if value is None:
        return f"target: {text}, at most {target:,}: MISSED (not measured, see above)"
    if value <= target:
        return f"target: {text}, at most {target:,}: met ({value:,.0f})"
    return f"target: {text}, at most {target:,}: MISSED ({value:,.0f}, {value - target:,.0f} over)"


def main():
    names = {"offset": "DOS instructions per offset that starts no message",
             "glyph": "DOS instructions per progress glyph, video BIOS included",
             "report": "DOS instructions per report drawn and cleared, video BIOS included"}
    reason = machine.cannot_start()
    figures = {}
    if reason:
        print(f"not measured: QEMU cannot start here: {reason}")
    else:
        print("== QUENLOW on QEMU's SeaBIOS and SeaVGABIOS, -icount shift=0: the time stamp counter counts instructions")
        try:
            figures = measure_walk(f"segment FFFF with A20 on: zeros from 10h to {QUIET_END - 1:X}h, then "
                                   f"{MESSAGES} messages of {len(MESSAGE)} characters side by side")
            measure_quenchip()
        except AssertionError as e:
            print(f"not measured: {e}")
    for name, text in names.items():
        print(verdict(name, text, figures.get(name)))


if __name__ == "__main__":
    main()
