"""A QEMU virtual PC (TCG, SeaBIOS) that boots Debian's kernel (unpacked from its package,
not installed: kernel.sh) with the test initramfs and has its first serial line as the
console, shown in a tmux pane of 80 x 25 through console_relay.py: keys typed there reach
the machine's shell, and the pane shows what the machine writes. QEMU's monitor (QMP, on
a socket: support/qemu_monitor.py) saves the machine's memory."""
import glob
import os
import re
import shutil
import sys
import tempfile

import initramfs
from support import cleanup, qemu_monitor
from support.tmux import POLL_SECONDS, Pane
from support.waits import wait_until

QEMU = "qemu-system-x86_64"
RELAY = os.path.join(os.path.dirname(os.path.abspath(__file__)), "console_relay.py")
BOOT_SECONDS = float(os.environ.get("QUENLIX_VM_BOOT_SECONDS", "90"))
KERNEL_CACHE = os.environ.get("QUENLIX_VM_KERNEL_CACHE", "")
PROMPT = "# "


def kernel():
    """Debian's kernel as kernel.sh unpacked it into KERNEL_CACHE (the test vm_kernel does)."""
    found = glob.glob(os.path.join(KERNEL_CACHE, "*", "boot", "vmlinuz-*")) if KERNEL_CACHE else []
    if len(found) != 1:
        raise AssertionError(f"no kernel unpacked in QUENLIX_VM_KERNEL_CACHE={KERNEL_CACHE!r}: "
                             "tests/vm/kernel.sh puts one there (the test vm_kernel runs it)")
    return found[0]


def cannot_start():
    """Why QEMU cannot start a machine on this host at all, or None when it can."""
    return qemu_monitor.cannot_start(QEMU, 30)


class Machine:
    """The booted machine, at its root shell's prompt on a cleared screen; kernel_options
    are added to the kernel's command line, devices (QEMU's options) to the machine."""

    def __init__(self, programs, kernel_options="", devices=()):
        self.dir = tempfile.mkdtemp(prefix="quenlix-vm-")
        self.pane = None
        self.monitor = None
        cleanup.track(self)
        try:
            image = os.path.join(self.dir, "initramfs.cpio")
            initramfs.build(image, programs)
            monitor = os.path.join(self.dir, "qmp.sock")
            argv = [shutil.which(QEMU) or QEMU, "-accel", "tcg", "-m", "256", "-nodefaults", "-no-user-config", "-display", "none",
                    "-no-reboot", "-kernel", kernel(), "-initrd", image,
                    "-append", f"console=ttyS0 panic=-1 loglevel=4 {kernel_options}".strip(),
                    "-chardev", "stdio,id=console,signal=off", "-serial", "chardev:console",
                    "-qmp", f"unix:{monitor},server=on,wait=off", *devices]
            self.pane = Pane([sys.executable, RELAY, *argv])
            self.monitor = qemu_monitor.Monitor(monitor, lambda: self.pane.ending() is None, BOOT_SECONDS)
            self.pane.wait_for(self._booted, "the machine's shell", BOOT_SECONDS)
            self.clear()
        except BaseException:
            self.close()
            raise

    def _booted(self, screen):
        """Whether the shell has started; fails at once when QEMU has ended (a kernel panic
        ends it, as the machine may not reboot)."""
        ending = self.pane.ending()
        if ending is not None:
            raise AssertionError(f"QEMU ended ({ending[0]}) before the machine's shell started; the console shows:\n"
                                 f"{screen.all_text()}\nQEMU's standard error: {self.pane.stderr()!r}")
        return initramfs.READY in screen.all_text() and screen.all_text().rstrip().endswith(PROMPT.rstrip())

    def close(self):
        """Quits QEMU, closes its pane and removes the machine's folder."""
        cleanup.untrack(self)
        if self.monitor is not None:
            try:
                self.monitor.command("quit")
            except (AssertionError, OSError):
                pass  # it had ended
            self.monitor.close()
        if self.pane is not None:
            self.pane.close()
        shutil.rmtree(self.dir, ignore_errors=True)

    def type(self, line):
        """Types line at the shell's prompt, once the shell shows one (keys typed while a
        command still runs are echoed before the prompt), and, once the line shows whole
        there, Enter. The line must fit on the prompt's row: the shell wraps longer ones."""
        if len(PROMPT + line) >= 80:
            raise ValueError(f"{line!r} does not fit on the prompt's row")

        def last_line_is(text):
            return lambda lines: [l for l in lines if l][-1:] == [text]

        self.wait_for_lines(last_line_is(PROMPT.rstrip()), "the shell's prompt", seconds=30)
        self.pane.keys("-l", line)
        self.wait_for_lines(last_line_is(PROMPT + line), f"the prompt to show {line!r}", seconds=10)
        self.pane.keys("Enter")

    def back_to_the_prompt(self):
        """Ends with Ctrl-C whatever runs in the foreground, kills what was left stopped,
        and clears the screen."""
        before = self.pane.lines()
        self.pane.keys("C-c")
        # The prompt after the Ctrl-C, not one that was there before it.
        self.wait_for_lines(lambda lines: lines != before and [l for l in lines if l][-1:] == [PROMPT.rstrip()],
                            "the shell's prompt after Ctrl-C", seconds=30)
        self.type("kill -KILL $(pidof quenchip quenlow) 2>/dev/null")
        self.clear()

    def clear(self):
        """Clears the screen from the prompt; again, where the shell's note of a job's end
        came after the clearing, above a new prompt. Each time, once the shell is back at a
        prompt: a line typed while clear still runs would be echoed before the prompt."""
        for _ in range(3):
            self.type("clear")
            lines = self.wait_for_lines(lambda lines: [l for l in lines if l][-1:] == [PROMPT.rstrip()] and lines,
                                        "the prompt after clear", seconds=30)
            if [l for l in lines if l] == [PROMPT.rstrip()]:
                return
        raise AssertionError("the screen did not stay cleared: the console shows:\n" + "\n".join(lines))

    def output(self, command, seconds=30):
        """Runs command in the shell on a cleared screen; what it wrote, as the lines the
        console shows (wrapped lines joined), and its exit status."""
        self.clear()
        self.type(command + '; echo "[exit $?]"')
        return self.wait_for_exit(seconds)

    def wait_for_lines(self, predicate, what, seconds):
        """Polls the console's lines (Pane.lines) until predicate gives a true value for
        them, and gives that value; fails naming what it waited for."""
        return wait_until(lambda: predicate(self.pane.lines()), what, seconds, POLL_SECONDS,
                          lambda: "the console shows:\n" + "\n".join(self.pane.lines()))

    def wait_for_exit(self, seconds=30):
        """Waits for the "[exit N]" line that a command typed with its status ends with;
        the lines shown before it (the command line's own echo excluded) and N."""
        def ended(lines):
            for i, line in enumerate(lines):
                m = re.fullmatch(r"\[exit (\d+)\]", line)
                if m:
                    return lines[1:i], int(m.group(1))
            return None

        return self.wait_for_lines(ended, "the command's end", seconds)

    def save_memory(self, address, length):
        """The machine's physical memory from address, as QEMU's monitor saves it."""
        path = os.path.join(self.dir, f"memory-{address:X}.bin")
        self.monitor.command("pmemsave", val=address, size=length, filename=path)
        with open(path, "rb") as f:
            return f.read()
