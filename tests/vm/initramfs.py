"""An initramfs for the test machine: Debian's static busybox, the host programs with the
shared libraries that ldd lists for them, the terminfo entries of the serial console's
types, and an /init that brings up a root shell on the console."""
import os
import re
import subprocess
import sys

BUSYBOX = "/bin/busybox"
UNPRIVILEGED_UID = 1000
READY = "quenlix-vm: ready"
TERMINAL_TYPES = ("linux", "vt100")  # the serial console's: the shell's TERM, and one without colours

# Runs as process 1 on /dev/console. The shell runs in a session of its own, with the
# serial line behind the console as its controlling terminal (cttyhack), so that job
# control works there as on any login: process 1 itself ignores the terminal's signals.
INIT = f"""#!/bin/sh
/bin/busybox --install -s /bin
mount -t proc proc /proc
mount -t sysfs sysfs /sys
mount -t devtmpfs devtmpfs /dev
mkdir -p /tmp
dmesg -n 1
export HOME=/root PATH=/bin TERM=linux PS1='# '
setsid cttyhack sh -c 'stty rows 25 cols 80; echo "{READY}"; exec sh'
poweroff -f
"""

PASSWD = f"root:x:0:0:root:/root:/bin/sh\nuser:x:{UNPRIVILEGED_UID}:{UNPRIVILEGED_UID}:user:/tmp:/bin/sh\n"
GROUP = f"root:x:0:\nuser:x:{UNPRIVILEGED_UID}:\n"


def shared_libraries(path):
    """The files ldd lists for the program at path, the dynamic loader included."""
    out = subprocess.run(["ldd", path], capture_output=True, text=True, check=True).stdout
    found = []
    for line in out.splitlines():
        m = re.match(r"\s*(?:\S+ => )?(/\S+) \(0x", line)
        if m:
            found.append(m.group(1))
    return found


def terminfo_entry(name):
    """Where this system's ncurses finds the compiled entry of terminal type name, searched
    in its own order; the machine's ncurses, the same build, looks in the same places."""
    directories = subprocess.run(["infocmp", "-D"], capture_output=True, text=True, check=True).stdout.split()
    for directory in directories:
        for sub in (name[0], f"{ord(name[0]):02x}"):
            path = os.path.join(directory, sub, name)
            if os.path.isfile(path):
                return path
    raise AssertionError(f"terminal type {name!r} is not in the terminfo database (Debian package ncurses-base)")


class Archive:
    """A cpio archive in the kernel's "newc" form, written without root: entries carry
    their own owner and mode, device nodes included."""

    def __init__(self):
        self.data = bytearray()
        self.inode = 0
        self.directories = set()

    def _entry(self, name, mode, body=b"", rdev=(0, 0), uid=0, gid=0):
        self.inode += 1
        name_bytes = name.encode() + b"\0"
        fields = [self.inode, mode, uid, gid, 1, 0, len(body), 0, 0, rdev[0], rdev[1], len(name_bytes), 0]
        self.data += b"070701" + b"".join(b"%08X" % f for f in fields) + name_bytes
        self.data += bytes(-len(self.data) % 4)
        self.data += body
        self.data += bytes(-len(self.data) % 4)

    def directory(self, name, mode=0o755):
        parts = name.strip("/").split("/")
        for i in range(1, len(parts) + 1):
            path = "/".join(parts[:i])
            if path not in self.directories:
                self.directories.add(path)
                self._entry(path, 0o040000 | (mode if i == len(parts) else 0o755))

    def file(self, name, body, mode=0o644):
        name = name.strip("/")
        if "/" in name:
            self.directory(os.path.dirname(name))
        self._entry(name, 0o100000 | mode, body)

    def copy(self, host_path, name=None, mode=None):
        """The file at host_path (its symlinks followed) as name, by default the same path."""
        with open(host_path, "rb") as f:
            body = f.read()
        self.file(name or host_path, body, mode if mode is not None else os.stat(host_path).st_mode & 0o7777)

    def symlink(self, name, target):
        self._entry(name.strip("/"), 0o120000 | 0o777, target.encode())

    def character_device(self, name, major, minor, mode=0o600):
        self._entry(name.strip("/"), 0o020000 | mode, rdev=(major, minor))

    def finish(self):
        self._entry("TRAILER!!!", 0)
        return bytes(self.data) + bytes(-len(self.data) % 512)


def build(path, programs, terminal_types=TERMINAL_TYPES):
    """Writes to path an initramfs with the programs (host paths) in /bin, what they need to
    run, and terminfo entries for terminal_types."""
    if not os.path.isfile(BUSYBOX):
        raise AssertionError(f"{BUSYBOX} is missing: install Debian's busybox-static")
    archive = Archive()
    for directory in ("bin", "dev", "proc", "sys", "tmp", "root", "etc"):
        archive.directory(directory, 0o1777 if directory == "tmp" else 0o755)
    archive.character_device("dev/console", 5, 1)
    archive.copy(BUSYBOX, "bin/busybox", 0o755)
    archive.symlink("bin/sh", "busybox")
    archive.file("init", INIT.encode(), 0o755)
    archive.file("etc/passwd", PASSWD.encode())
    archive.file("etc/group", GROUP.encode())
    libraries = set()
    for program in programs:
        archive.copy(program, "bin/" + os.path.basename(program), 0o755)
        libraries.update(shared_libraries(program))
    for library in sorted(libraries):
        archive.copy(library)
    for name in terminal_types:
        archive.copy(terminfo_entry(name))
    with open(path, "wb") as f:
        f.write(archive.finish())


if __name__ == "__main__":
    if len(sys.argv) < 3:
        sys.exit("usage: initramfs.py OUTPUT PROGRAM...  (writes an initramfs with the programs; see the README)")
    build(sys.argv[1], sys.argv[2:])
