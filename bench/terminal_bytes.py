#!/usr/bin/env python3
"""Bytes quenchip writes to the terminal for a whole walk in tmux, against the floor any
terminal program must send: the cells that change between the screens a user sees, with
a cursor placing before each run of them and a colour wherever it changes. The target is
a ratio to that floor.

The program runs in an 80 x 25 tmux pane (the end-to-end tests' harness) with a key
typed ahead for the title and for every report, so each screen is shown once and no
time is spent waiting; tmux's pipe-pane counts every byte the pane receives from it,
from its first to its last. The baseline comes from changed_cells, which runs the same
portable code on the same memory with the same keys and counts one byte for each cell
whose character, or the colour of a character that is not a space, differs between the
screens a user sees: the title's first pass, each report when its key wait begins, and
the completion screen. It also gives a floor for any ANSI terminal output: those bytes
with the shortest cursor placing before each run of changed cells in a row and the
shortest colour setting wherever the colour changes.

usage: PYTHONPATH=tests bench/terminal_bytes.py [--program PATH] [--changed-cells PATH] [--rom FILE]
(bench/run.sh sets PYTHONPATH). The programs default to the bench preset's build (cmake --preset bench && cmake --build
--preset bench), the ROM to SeaBIOS's /usr/share/seabios/bios.bin.
"""
import argparse
import os
import re
import subprocess
import sys

from support.tmux import Pane
from support.waits import wait_until

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))

TARGET_RATIO = 1.2
# Holds the program back, with its keys unechoed, until the byte count has begun.
HOLD = 'stty -echo; printf ready; read go; exec "$@"'


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    parser.add_argument("--program", default=os.path.join(ROOT, "build", "bench", "bin", "quenchip"))
    parser.add_argument("--changed-cells", default=os.path.join(ROOT, "build", "bench", "bench", "changed_cells"))
    parser.add_argument("--rom", default="/usr/share/seabios/bios.bin")
    args = parser.parse_args()
    for path in (args.program, args.changed_cells):
        if not os.access(path, os.X_OK):
            sys.exit(f"terminal_bytes: {path} is not built: cmake --preset bench && cmake --build --preset bench")

    counted = subprocess.run([args.changed_cells, args.rom], capture_output=True, text=True, check=True).stdout
    reports, screens, cells, floor = map(int, re.match(r"(\d+) reports, (\d+) screens, (\d+) changed cells, (\d+) with escapes",
                                                       counted).groups())

    with Pane(["/bin/sh", "-c", HOLD, "sh", args.program, "--rom", args.rom]) as pane:
        received = os.path.join(pane.dir, "received")
        pane.wait_for(lambda s: s.text(1) == "ready", "the pane to be ready")
        pane.pipe_output(f"cat > '{received}'; touch '{received}.done'")
        pane.keys("Enter")
        pane.keys_repeated(reports + 1, "x")
        ended = pane.ended(60)
        pane.stop_piping()  # cat ends
        wait_until(lambda: os.path.exists(received + ".done"), "the byte count to end", 30)
        written = os.path.getsize(received)
        if ended[0] != "exit 0":  # the modes differ: the hold turned echo off
            sys.exit(f"terminal_bytes: the run ended with {ended}")

    ratio = written / floor
    print(f"program:                        {args.program} --rom {args.rom} (tmux, TERM=tmux-256color, 80 x 25)")
    print(f"whole walk, keys typed ahead:   {reports} reports, {screens} screens seen")
    print(f"bytes written to the terminal:  {written} ({written / reports:.0f} a report)")
    print(f"bytes of the cells that change: {cells}")
    print(f"floor, with the escapes needed: {floor} ({floor / reports:.0f} a report; a cursor placing per run of changed "
          f"cells in a row, a colour wherever it changes)")
    verdict = "met" if ratio <= TARGET_RATIO else "MISSED"
    print(f"target: terminal bytes at most {TARGET_RATIO} x the floor: {verdict} ({ratio:.2f} x; "
          f"{written / reports:.0f} bytes a report)")


if __name__ == "__main__":
    main()
