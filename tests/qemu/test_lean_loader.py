"""The boot loader the web page ships is the lean build: of the test build's measuring code,
which the QEMU suites and the benchmark boot with, none of the time stamp counter reads and
none of the video log is in it. Skipped where the build left the page out."""
import os
import struct
import unittest

import machine

SHIPPED = os.environ.get("QUENLIX_SHIPPED_LOADER", "")
# Code that only the measuring hooks hold, as nasm assembles it.
TEST_CODE = {"a time stamp counter read (rdtsc)": b"\x0f\x31",
             "the video log's segment (push word LOG_SEG)": b"\x68" + struct.pack("<H", machine.layout.LOG_SEG)}


def setUpModule():
    unbuilt = os.environ.get("QUENLIX_WEB_UNBUILT", "")
    if unbuilt:
        raise unittest.SkipTest(f"the page is not built: {unbuilt}")
    if not os.path.isfile(SHIPPED):
        raise AssertionError(f"the page's loader is not built (QUENLIX_SHIPPED_LOADER={SHIPPED!r})")


class ShippedLoader(unittest.TestCase):
    def test_holds_none_of_the_test_builds_measuring_code(self):
        with open(SHIPPED, "rb") as f:
            shipped = f.read()
        tested = machine.loader_bytes()
        for what, code in TEST_CODE.items():
            with self.subTest(what):
                self.assertIn(code, tested, "the test build does not hold it: the check looks for the wrong bytes")
                self.assertNotIn(code, shipped)


if __name__ == "__main__":
    unittest.main()
