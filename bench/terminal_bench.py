#!/usr/bin/env python3
"""Measures quenchip on a terminal while its title screen waits for a key.

Runs the program on a pseudo-terminal of 80 x 25 and prints, from one run:
  - the time from start to the first title frame (target: under 20 ms);
  - the processor time it uses while the title waits for SECONDS (target: under 1 %
    of one core) and the bytes it writes to the terminal meanwhile;
  - its peak memory, the resident set's high-water mark (target: under 4 MB);
and from a second run, on a pseudo-terminal set to 9600 baud (as stty sets a serial
line's speed; the program reads it with cfgetospeed), the bytes a second it writes while
the title waits (target: at most 480, half of the 960 such a line carries).

usage: bench/terminal_bench.py [--program PATH] [--rom FILE] [--seconds N] [--term TYPE]
The program defaults to build/release/bin/quenchip (cmake --preset release && cmake
--build --preset release), the ROM to SeaBIOS's /usr/share/seabios/bios.bin.
"""
import argparse
import fcntl
import os
import pty
import select
import signal
import struct
import subprocess
import sys
import tempfile
import termios
import time

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
FIRST_FRAME_MARK = b"key..."
FIRST_FRAME_TARGET_MS = 20
TITLE_CPU_TARGET_PERCENT = 1
PEAK_TARGET_KIB = 4 * 1024
SLOW_BAUD = 9600
SLOW_TARGET_BYTES_PER_SECOND = 480


def cpu_seconds(pid):
    """Processor time the process has used, from the scheduler's nanosecond count."""
    try:
        with open(f"/proc/{pid}/schedstat") as f:
            return int(f.read().split()[0]) / 1e9
    except (OSError, ValueError):
        with open(f"/proc/{pid}/stat") as f:
            fields = f.read().rsplit(")", 1)[1].split()
        return (int(fields[11]) + int(fields[12])) / os.sysconf("SC_CLK_TCK")


def peak_memory_kib(pid):
    with open(f"/proc/{pid}/status") as f:
        for line in f:
            if line.startswith("VmHWM:"):
                return int(line.split()[1])
    return -1


def start_on_terminal(argv, term, speed=None):
    """Starts argv on a new pseudo-terminal of 80 x 25, its output speed set to speed (a
    termios B constant) if given; gives the process, the terminal's master side and the
    time of the start."""
    master, slave = pty.openpty()
    fcntl.ioctl(slave, termios.TIOCSWINSZ, struct.pack("HHHH", 25, 80, 0, 0))
    if speed is not None:
        modes = termios.tcgetattr(slave)
        modes[4] = modes[5] = speed
        termios.tcsetattr(slave, termios.TCSANOW, modes)

    def controlling_terminal():
        os.setsid()
        fcntl.ioctl(0, termios.TIOCSCTTY, 0)

    env = dict(os.environ, TERM=term)
    started = time.monotonic()
    process = subprocess.Popen(argv, stdin=slave, stdout=slave, stderr=slave, env=env,
                               preexec_fn=controlling_terminal, close_fds=True)
    os.close(slave)
    return process, master, started


def read_until(master, deadline, mark=None, seen=b""):
    """Reads the terminal's output until the deadline, or until mark appears; returns
    (bytes read, the time mark appeared or None, the output kept for the mark)."""
    count = 0
    while True:
        left = deadline - time.monotonic()
        if left <= 0:
            return count, None, seen
        ready, _, _ = select.select([master], [], [], left)
        if not ready:
            continue
        try:
            data = os.read(master, 65536)
        except OSError:
            return count, None, seen
        if not data:
            return count, None, seen
        count += len(data)
        if mark is not None:
            seen = (seen + data)[-4096:]
            if mark in seen:
                return count, time.monotonic(), seen


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    parser.add_argument("--program", default=os.path.join(ROOT, "build", "release", "bin", "quenchip"))
    parser.add_argument("--rom", default="/usr/share/seabios/bios.bin")
    parser.add_argument("--seconds", type=float, default=10.0)
    parser.add_argument("--term", default="xterm-256color")
    args = parser.parse_args()

    if not os.access(args.program, os.X_OK):
        sys.exit(f"{args.program} is not built: cmake --preset release && cmake --build --preset release")
    rom = args.rom
    temporary = None
    if not os.path.exists(rom):
        temporary = tempfile.NamedTemporaryFile(suffix=".bin")
        temporary.write(bytes(0x10000))
        temporary.flush()
        rom = temporary.name

    process, master, started = start_on_terminal([args.program, "--rom", rom], args.term)
    try:
        _, first_frame, _ = read_until(master, started + 5, FIRST_FRAME_MARK)
        if first_frame is None:
            sys.exit("no title frame within 5 s")
        cpu_before = cpu_seconds(process.pid)
        window_start = time.monotonic()
        written, _, _ = read_until(master, window_start + args.seconds)
        window = time.monotonic() - window_start
        cpu_used = cpu_seconds(process.pid) - cpu_before
        peak = peak_memory_kib(process.pid)
    finally:
        process.send_signal(signal.SIGTERM)
        process.wait(5)
        os.close(master)

    # On a slow line the first frame, every cell, holds the next back for as long as the
    # line takes it: the window opens once that has gone by.
    slow, slow_master, slow_started = start_on_terminal([args.program, "--rom", rom], args.term, termios.B9600)
    try:
        _, slow_first, _ = read_until(slow_master, slow_started + 5, FIRST_FRAME_MARK)
        if slow_first is None:
            sys.exit(f"no title frame within 5 s at {SLOW_BAUD} baud")
        read_until(slow_master, slow_first + 2)
        slow_start = time.monotonic()
        slow_written, _, _ = read_until(slow_master, slow_start + args.seconds)
        slow_window = time.monotonic() - slow_start
    finally:
        slow.send_signal(signal.SIGTERM)
        slow.wait(5)
        os.close(slow_master)
    slow_rate = slow_written / slow_window

    first_ms = (first_frame - started) * 1000
    cpu_percent = cpu_used / window * 100
    print(f"program:                       {args.program} --rom {args.rom} (TERM={args.term}, 80 x 25)")
    print(f"start to first title frame:    {first_ms:.1f} ms")
    print(f"processor time, title waiting: {cpu_used * 1000:.1f} ms in {window:.1f} s = {cpu_percent:.2f} % of one core")
    print(f"bytes written to the terminal: {written} in {window:.1f} s ({written / window:.0f} per second)")
    print(f"peak memory:                   {peak} KiB resident")
    print(f"title bytes a second at {SLOW_BAUD} baud (a pty set to that speed): {slow_rate:.0f} "
          f"({slow_written} in {slow_window:.1f} s)")
    print(f"ended by SIGTERM:              {'yes' if process.returncode == -signal.SIGTERM else process.returncode}")

    def verdict(met):
        return "met" if met else "MISSED"

    print(f"target: first title frame under {FIRST_FRAME_TARGET_MS} ms: {verdict(first_ms < FIRST_FRAME_TARGET_MS)} "
          f"({first_ms:.1f} ms)")
    print(f"target: title waiting under {TITLE_CPU_TARGET_PERCENT} % of one core: "
          f"{verdict(cpu_percent < TITLE_CPU_TARGET_PERCENT)} ({cpu_percent:.2f} %)")
    print(f"target: peak memory under {PEAK_TARGET_KIB // 1024} MB: {verdict(0 < peak < PEAK_TARGET_KIB)} "
          f"({peak / 1024:.1f} MB)")
    print(f"target: title at {SLOW_BAUD} baud at most {SLOW_TARGET_BYTES_PER_SECOND} bytes a second: "
          f"{verdict(slow_rate <= SLOW_TARGET_BYTES_PER_SECOND)} ({slow_rate:.0f})")


if __name__ == "__main__":
    main()
