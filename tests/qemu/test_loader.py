"""The boot loader's services (targets/web/boot/README.md), each called by SERVICES.COM
(services.asm) on QEMU's SeaBIOS and SeaVGABIOS: the DOS output calls and the exit status,
the info block's key counts, key-wait and exit records, fonts and video log, and the
loader's own failures (a DOS call or int 20h it does not serve, a configuration sector
that is not valid), each with its report and status. The programs' own suites show the
rest: the program's load, the plants, the A20 line and the start mode.
Skipped only when QEMU cannot start on this machine at all."""
import os
import struct
import unittest

import machine
from machine import FAULT_STATUS, STATE_ENDED, Machine

SERVICES = os.environ.get("QUENLIX_LOADER_SERVICES", "")
VGA_BIOS = "/usr/share/seabios/vgabios-stdvga.bin"
CASE_ADDRESS = 0x0600
EXIT_STATUS = 42
ENTER = 0x1C0D  # int 16h's AX for the Return key


def setUpModule():
    reason = machine.cannot_start()
    if reason:
        raise unittest.SkipTest(f"QEMU cannot start here: {reason}")
    if not os.path.isfile(SERVICES):
        raise AssertionError(f"SERVICES.COM is not built (QUENLIX_LOADER_SERVICES={SERVICES!r})")


def services_image(case, log_video=False):
    with open(SERVICES, "rb") as f:
        program = f.read()
    return machine.floppy(machine.loader_bytes(), program, plants=[(0, CASE_ADDRESS, bytes([case]))], log_video=log_video)


class LoaderServices(unittest.TestCase):
    def boot(self, image):
        m = Machine(None, image=image)
        self.addCleanup(m.close)
        return m

    def test_dos_output_key_counts_records_fonts_video_log_and_exit_status(self):
        m = self.boot(services_image(1, log_video=True))
        info = m.wait_for(lambda i: i.waits >= 1, "the key wait")
        self.assertEqual(info.polls, 3)
        # The first poll's stamp, then the third's, each with the interrupts' ticks so far.
        self.assertGreater(info.first_poll, 0)
        self.assertLess(info.first_poll, info.last_poll)
        self.assertLessEqual(info.first_poll_irq, info.last_poll_irq)
        self.assertLess(info.last_poll, m.records(1)[0].called)
        # The 8 x 8 font SeaVGABIOS hands out is the one the web page's device draws with.
        with open(VGA_BIOS, "rb") as f:
            f.seek(0x91C0)
            font = f.read(1024)
        self.assertEqual(info.font_address(8), 0xC0000 + 0x91C0)
        self.assertEqual(m.memory(info.font_address(8), 1024), font)
        for height in (14, 16):
            self.assertGreaterEqual(info.font_address(height), 0xC0000, f"the 8 x {height} font's pointer")
        m.key("ret")
        info = m.wait_for(lambda i: i.state == STATE_ENDED, "the program's end")
        self.assertEqual((info.status, info.waits), (EXIT_STATUS, 1))
        self.assertEqual(m.console(), "printed by 09h\r\nwritten by 40h\r\n")
        wait, end = m.records(1)[0], m.exit_record()
        self.assertEqual(wait.key, ENTER)
        self.assertEqual(end.key, 0x4C00 | EXIT_STATUS)
        self.assertLess(wait.called, wait.returned)
        self.assertLess(wait.returned, end.called)
        # The log starts again at the first key wait: the three calls after it.
        self.assertEqual(info.logged, 3)
        self.assertEqual([c.ax for c in m.video_calls(3)], [0x0F00] * 3)
        self.assertGreater(end.video_calls, wait.video_calls)
        self.assertGreater(end.video_ticks, wait.video_ticks)
        self.assertGreater(info.probe, info.probe_inside)
        self.assertEqual(m.exit_status(), EXIT_STATUS)

    def test_what_the_loader_does_not_serve_stops_it_at_once_with_a_report_and_its_own_status(self):
        cases = [(2, "loader: DOS call not served, AX=3000\r\n"), (3, "loader: int 20h is not served\r\n")]
        for case, report in cases:
            with self.subTest(case=case):
                m = self.boot(services_image(case))
                self.assertEqual(m.exit_status(), FAULT_STATUS)
                self.assertEqual(m.console(), report)
                m.close()

    def test_a_configuration_sector_that_is_not_valid_is_refused(self):
        image = services_image(1)
        config = len(machine.loader_bytes())
        blocks = config + machine.layout.CFG_BLOCKS
        bad = {"no magic word": (config + machine.layout.CFG_MAGIC, b"QLXX"), "no block": (blocks, struct.pack("<H", 0)),
               "more blocks than it takes": (blocks, struct.pack("<H", machine.MAX_BLOCKS + 1))}
        for what, (at, data) in bad.items():
            with self.subTest(what):
                m = self.boot(image[:at] + data + image[at + len(data):])
                self.assertEqual(m.exit_status(), FAULT_STATUS)
                self.assertEqual(m.console(), "loader: the configuration sector is not valid\r\n")
                m.close()
