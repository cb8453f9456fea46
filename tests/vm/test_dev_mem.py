"""The host programs on a real /dev/mem: a QEMU PC with SeaBIOS boots Debian's kernel and
the test initramfs, and the programs run, as root and as a user, on its serial console.
quenchip's screens are checked against the screen models over the machine's own F000
(saved through QEMU's monitor). Each
test class boots a machine of its own; ctest runs each class as a test. Skipped, saying
why, where QEMU cannot start a machine on this host at all."""
import hashlib
import sys
import unittest

import vm
from support.messages import expected_messages
from support.screens import model, model_rows
from support.tmux import program

INSTEAD = "; use --image FILE or --rom FILE instead"
NOT_PERMITTED = "cannot read this machine's memory: opening /dev/mem is not permitted (it needs root, and a kernel that allows it)"
KERNEL_REFUSES = ("cannot read this machine's memory: opening /dev/mem is not permitted even to root: this kernel "
                  "does not allow it (it is locked down, as under Secure Boot, or the process lacks a capability)")
ABOVE_1_MB = ("cannot read this machine's memory: /dev/mem refuses address 100000 and above: "
              "Linux does not let programs read the memory above 1 MB")


def setUpModule():
    reason = vm.cannot_start()
    if reason:
        raise unittest.SkipTest(reason)


def shows(screen, rows):
    """Whether screen's rows, from row 1, read as the texts of rows."""
    return all(screen.text(r) == rows[r - 1][0] for r in range(1, len(rows) + 1))


class MachineTest(unittest.TestCase):
    """Tests on one machine, booted for the class with kernel_options."""

    kernel_options = ""
    devices = ()

    @classmethod
    def setUpClass(cls):
        cls.machine = vm.Machine([program("quenchip"), program("quenlow")], cls.kernel_options, cls.devices)

    @classmethod
    def tearDownClass(cls):
        cls.machine.close()

    def setUp(self):
        self.machine.back_to_the_prompt()  # from wherever a failed test left the machine


class WalkTest(MachineTest):
    """quenchip's walk over the machine's own F000 on the serial console, of type term;
    the expected reports come from the segment that QEMU's monitor saves."""

    term = None

    @classmethod
    def setUpClass(cls):
        super().setUpClass()
        cls.segment = cls.machine.save_memory(0xF0000, 0x10000)
        cls.messages = expected_messages(cls.segment)
        cls.model = model("quenchip", cls.segment)

    def walk(self, colours, stop_at_title=None):
        """Runs quenchip from its title to its end, checking every screen (colours: how many
        the console shows, 0 for none); stop_at_title, when given, is called with quenchip
        stopped at its title by Ctrl-Z, before fg resumes it and gives its exit status."""
        print(f"\n{len(self.messages)} reports in the machine's F000", file=sys.stderr)
        pane = self.machine.pane
        self.machine.type(f"TERM={self.term} quenchip" + ("" if stop_at_title else '; echo "[exit $?]"'))
        title = model_rows(self.model["title"])
        screen = pane.wait_for(lambda s: shows(s, title), "the title screen")
        if stop_at_title:
            pane.keys("C-z")
            pane.wait_for(lambda s: "Stopped" in s.all_text(), "the shell to see quenchip stopped")
            stop_at_title()
            self.machine.clear()
            self.machine.type('fg; echo "[exit $?]"')
            screen = pane.wait_for(lambda s: shows(s, title), "the title screen redrawn after fg")
        if colours:
            for row in (24, 25):
                self.assertEqual(screen.colours(row, colours), title[row - 1][1], f"colours of row {row}")
        pane.keys("x")

        for number, ((offset, _), wait) in enumerate(zip(self.messages, self.model["waits"]), 1):
            expected = model_rows(wait)
            screen = pane.wait_for(lambda s: shows(s, expected), f"report {number}, of F000:{offset:X}")
            with self.subTest(report=number, offset=f"{offset:X}"):
                for row in range(2, 26):
                    self.assertEqual(screen.text(row), expected[row - 1][0], f"row {row}")
                if colours:
                    for row in range(1, 26):
                        self.assertEqual(screen.colours(row, colours), expected[row - 1][1], f"colours of row {row}")
            pane.keys("x")

        final = model_rows(self.model["final"])[:8]
        screen = pane.wait_for(lambda s: shows(s, final) and s.text(9) == "[exit 0]",
                               "the completion screen and exit status 0")
        if colours:
            for row in range(1, 9):
                self.assertEqual(screen.colours(row, colours), final[row - 1][1], f"colours of row {row}")


class LinuxConsoleTest(WalkTest):
    """The console of type linux, in 8 colours (the bright ones bold)."""

    term = "linux"

    def test_the_saved_segment_is_what_dev_mem_reads(self):
        # The expectations come from the monitor's save: the machine's own reading of F000
        # through /dev/mem must be the same bytes (SeaBIOS wrote its tables there at boot).
        lines, status = self.machine.output("dd if=/dev/mem bs=64k skip=15 count=1 status=none | md5sum")
        self.assertEqual((lines, status), ([hashlib.md5(self.segment).hexdigest() + "  -"], 0))
        self.assertGreater(len(self.messages), 3, "SeaBIOS's F000 holds a few texts")

    def test_quenchip_walks_the_bios_copied_out_of_dev_mem(self):
        self.walk(8, stop_at_title=self.assert_dev_mem_let_go)

    def assert_dev_mem_let_go(self):
        """quenchip, stopped at its title, keeps nothing of /dev/mem, neither a mapping nor a
        descriptor: F0000 to FFFFF were copied out while it opened them, so no fault of the
        device can reach the walk."""
        self.assertEqual(self.machine.output("p=$(pidof quenchip); grep -c /dev/mem /proc/$p/maps"), (["0"], 1))
        self.assertEqual(self.machine.output("ls -l /proc/$p/fd | grep -c /dev/mem"), (["0"], 1))


class Vt100ConsoleTest(WalkTest):
    """The console of type vt100, which shows no colours: the text alone is checked. The
    runs that end with a report before drawing anything are made here too, and those on
    the option ROM of the machine's VGA card, read through /sys."""

    term = "vt100"
    devices = ("-device", "VGA")

    def test_a_pci_option_rom_is_read_through_sysfs(self):
        # The kernel gives the ROM's size as its BAR's; reading the file gives the image
        # that the ROM's header sizes, which is shorter.
        self.assertEqual(self.machine.output("r=$(ls /sys/bus/pci/devices/*/rom); echo 1 > $r"), ([], 0))
        (reported,), status = self.machine.output("stat -c %s $r")
        (read,), status = self.machine.output("cat $r | wc -c")
        self.assertLess(int(read), int(reported))
        print(f"\nthe VGA card's ROM: {reported} bytes reported, {read} read", file=sys.stderr)
        self.assertEqual(self.machine.output("cat $r > /tmp/vga.bin"), ([], 0))
        self.assertEqual(self.machine.output("quenchip -l --rom /tmp/vga.bin > /tmp/a 2>&1"), ([], 0))
        self.assertEqual(self.machine.output("quenchip -l --rom $r > /tmp/b 2>&1"), ([], 0))
        self.assertEqual(self.machine.output("cmp /tmp/a /tmp/b"), ([], 0))
        lines, status = self.machine.output("head -2 /tmp/b")
        self.assertEqual(status, 0)
        size = int(read)
        shown = f"{size // 1024} KB" if size % 1024 == 0 else f"{size} bytes"
        self.assertEqual(lines[0], f"quenchip: the ROM image ({shown}) covers only {size} of the 65536 bytes "
                         f"searched, {0x100000 - size:X}-FFFFF of F0000-FFFFF, where a PC maps its ROM; "
                         "the rest read as FF")
        self.assertRegex(lines[1], r"^F000:[0-9A-F]{4} ")  # the console shows the tab as spaces

    def test_quenchip_walks_the_bios(self):
        self.walk(0)

    def test_reports_that_end_a_run_without_drawing(self):
        cases = [
            ("quenlow as root", "TERM=vt100 quenlow", f"quenlow: {ABOVE_1_MB}{INSTEAD}"),
            ("quenchip as a user", "su user -c 'TERM=vt100 quenchip'", f"quenchip: {NOT_PERMITTED}{INSTEAD}"),
            ("quenlow as a user", "su user -c 'TERM=vt100 quenlow'", f"quenlow: {NOT_PERMITTED}{INSTEAD}"),
        ]
        for name, command, report in cases:
            with self.subTest(name):
                self.assertEqual(self.machine.output(command), ([report], 1))


class LockedDownTest(MachineTest):
    """A kernel locked down, as Secure Boot does it, refuses /dev/mem even to root."""

    kernel_options = "lockdown=integrity"

    def test_root_is_told_that_the_kernel_refuses(self):
        for name in ("quenchip", "quenlow"):
            with self.subTest(name):
                self.assertEqual(self.machine.output(f"TERM=linux {name}"), ([f"{name}: {KERNEL_REFUSES}{INSTEAD}"], 1))

