#!/usr/bin/env python3
"""Bytes quenchip writes to the terminal for a whole walk in tmux, against the floor any
terminal program must send: the cells that change between the screens a user sees, with
a cursor placing before each run of them and a colour wherever it changes. The target is
a ratio to that floor, for two walks:

  - paced, as a person walks: a key sent once each report is whole on the screen and the
    program has sent nothing more for a while (the headline figure);
  - keys typed ahead: a key queued for the title and for every report, so each screen is
    shown once and no time is spent waiting.

The program runs in an 80 x 25 tmux pane (the end-to-end tests' harness); tmux's
pipe-pane counts every byte the pane receives from it, from its first to its last. The
baseline comes from changed_cells, which runs the same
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

from support import proc
from support.tmux import Pane
from support.waits import wait_until, wait_until_steady

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))

TARGET_RATIO = 1.2
# Holds the program back, with its keys unechoed, until the byte count has begun.
HOLD = 'stty -echo; printf ready; read go; exec "$@"'


def walk(program, rom, reports, paced):
    """The bytes the whole walk sends, keys paced or typed ahead."""
    with Pane(["/bin/sh", "-c", HOLD, "sh", program, "--rom", rom]) as pane:
        received = os.path.join(pane.dir, "received")
        pane.wait_for(lambda s: s.text(1) == "ready", "the pane to be ready")
        pane.pipe_output(f"cat > '{received}'; touch '{received}.done'")
        pane.keys("Enter")
        if paced:
            pid = pane.program_pid()  # the shell, which became the program

            def size():
                return os.path.getsize(received) if os.path.exists(received) else 0

            def shown(screen, last):
                return screen.text(5) not in ("", last) and "Press a key" in (screen.text(r) for r in (17, 18, 19))

            pane.wait_for(lambda s: s.text(24) == "Press a key...", "the title")
            pane.keys("x")
            last = ""
            for report in range(1, reports + 1):
                last = pane.wait_for(lambda s: shown(s, last), f"report {report}", 30).text(5)
                # As a person reads: the key comes once the screen has stopped changing.
                wait_until_steady(size, "the output to end", 30, still=0.1,
                                  ready=lambda: proc.waits_without_time_limit(pid))
                pane.keys("x")
        else:
            pane.keys_repeated(reports + 1, "x")
        ended = pane.ended(60)
        pane.stop_piping()  # cat ends
        wait_until(lambda: os.path.exists(received + ".done"), "the byte count to end", 30)
        written = os.path.getsize(received)
        if ended[0] != "exit 0":  # the modes differ: the hold turned echo off
            sys.exit(f"terminal_bytes: the run ended with {ended}")
    return written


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

    paced = walk(args.program, args.rom, reports, True)
    ahead = walk(args.program, args.rom, reports, False)

    print(f"program:                        {args.program} --rom {args.rom} (tmux, TERM=tmux-256color, 80 x 25)")
    print(f"whole walk:                     {reports} reports, {screens} screens seen")
    print(f"bytes written, paced walk:      {paced} ({paced / reports:.0f} a report; a key once each report is "
          f"whole on the screen)")
    print(f"bytes written to the terminal:  {ahead} ({ahead / reports:.0f} a report; keys typed ahead)")
    print(f"bytes of the cells that change: {cells}")
    print(f"floor, with the escapes needed: {floor} ({floor / reports:.0f} a report; a cursor placing per run of changed "
          f"cells in a row, a colour wherever it changes)")
    for name, written in [("paced walk", paced), ("keys typed ahead", ahead)]:
        ratio = written / floor
        verdict = "met" if ratio <= TARGET_RATIO else "MISSED"
        print(f"target: terminal bytes, {name}, at most {TARGET_RATIO} x the floor: {verdict} ({ratio:.2f} x; "
              f"{written / reports:.0f} bytes a report)")


if __name__ == "__main__":
    main()
