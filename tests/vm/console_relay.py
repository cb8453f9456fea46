#!/usr/bin/env python3
"""Runs QEMU (its command line given) between this terminal and the machine's serial
console, this terminal in raw mode as QEMU's own stdio would set it: the keys typed go
to the machine as they are, and what the machine writes comes here, but for the question
ESC [ 6 n. Busybox's line editing asks the terminal that, where the cursor is, after
each prompt, and drops the keys that reach it in one read with the answer, whose timing
nothing outside the machine can see; unasked, the terminal sends no answer. Ends with
QEMU, and QEMU with it."""
import os
import select
import subprocess
import sys
import termios
import tty

from support import cleanup

QUESTION = b"\x1b[6n"


def without_question(held, data):
    """data with the questions taken out, and the end of it that may be the start of one,
    held back for the next read: (what to show now, what to hold)."""
    data = (held + data).replace(QUESTION, b"")
    for n in range(len(QUESTION) - 1, 0, -1):
        if data.endswith(QUESTION[:n]):
            return data[:-n], data[-n:]
    return data, b""


def main():
    saved = termios.tcgetattr(0)
    tty.setraw(0)
    try:
        qemu = subprocess.Popen(sys.argv[1:], stdin=subprocess.PIPE, stdout=subprocess.PIPE, bufsize=0,
                                preexec_fn=cleanup.die_with_parent)
        machine_in, machine_out = qemu.stdin.fileno(), qemu.stdout.fileno()
        held = b""
        while True:
            ready, _, _ = select.select([0, machine_out], [], [])
            if 0 in ready:
                keys = os.read(0, 4096)
                if not keys:  # the terminal has gone: so goes the machine
                    qemu.terminate()
                    break
                os.write(machine_in, keys)
            if machine_out in ready:
                data = os.read(machine_out, 4096)
                if not data:
                    break
                shown, held = without_question(held, data)
                os.write(1, shown)
        qemu.stdin.close()
        return qemu.wait()
    finally:
        termios.tcsetattr(0, termios.TCSADRAIN, saved)


if __name__ == "__main__":
    sys.exit(main())
