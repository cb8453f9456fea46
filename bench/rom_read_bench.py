#!/usr/bin/env python3
"""Measures what --rom reads of a large regular file: the ROM at the end of 256 MB.

Makes a sparse file of 256 MB whose last bytes are the ROM, lists it with quenchip
--list --rom, and prints the bytes the process read (its rchar in /proc, taken after it
ended, before it is reaped) and its wall time; checks that the listing is the ROM's own.
Target: at most 1 MB read.

usage: bench/rom_read_bench.py [--program PATH] [--rom FILE]
The program defaults to build/release/bin/quenchip, the ROM to SeaBIOS's
/usr/share/seabios/bios.bin.
"""
import argparse
import os
import subprocess
import sys
import tempfile
import time

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
FILE_SIZE = 256 << 20
READ_TARGET = 1 << 20


def listed(program, path):
    """The listing, the bytes read and the wall time of one run of program on path."""
    started = time.monotonic()
    lister = subprocess.Popen([program, "--list", "--rom", path], stdin=subprocess.DEVNULL,
                              stdout=subprocess.PIPE, stderr=subprocess.DEVNULL)
    out = lister.stdout.read()
    os.waitid(os.P_PID, lister.pid, os.WEXITED | os.WNOWAIT)
    seconds = time.monotonic() - started
    with open(f"/proc/{lister.pid}/io") as f:
        fields = dict(line.split(": ") for line in f.read().splitlines())
    if lister.wait() != 0:
        sys.exit(f"{program} --list --rom {path} ended with status {lister.returncode}")
    return out, int(fields["rchar"]), seconds


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--program", default=os.path.join(ROOT, "build/release/bin/quenchip"))
    parser.add_argument("--rom", default="/usr/share/seabios/bios.bin")
    options = parser.parse_args()
    with open(options.rom, "rb") as f:
        rom = f.read()
    with tempfile.TemporaryDirectory(prefix="quenlix-bench-") as folder:
        large = os.path.join(folder, "large.bin")
        with open(large, "wb") as f:
            f.truncate(FILE_SIZE - len(rom))
            f.seek(0, os.SEEK_END)
            f.write(rom)
        wanted, _, _ = listed(options.program, options.rom)
        runs = [listed(options.program, large) for _ in range(5)]
    if any(out != wanted for out, _, _ in runs):
        sys.exit("the listing of the large file is not the ROM's own")
    read = max(r for _, r, _ in runs)
    median_ms = sorted(s for _, _, s in runs)[len(runs) // 2] * 1000
    print(f"bytes read by --rom of a 256 MB regular file: {read:,} (median {median_ms:.1f} ms a run)")
    verdict = "met" if read <= READ_TARGET else "MISSED"
    print(f"target: bytes read by --rom of a 256 MB regular file at most 1 MB: {verdict} ({read:,} bytes)")


if __name__ == "__main__":
    main()
