"""QUENLIX.ZIP of the dos build: the two programs as built, README.TXT and LICENSE.TXT,
under 8.3 names made as on DOS; the README in CR LF line ends within 80 columns, saying
what a DOS user needs to know; the licence the tree's own, in CR LF line ends."""
import os
import re
import unittest
import zipfile

from release import DOS_BUILD_DIR, PROJECT_URL, REPORTING_SECTION, SOURCE_DIR

NAMES = ["LICENSE.TXT", "QUENCHIP.COM", "QUENLOW.COM", "README.TXT"]
BUILD_HINT = "build it with cmake --preset dos && cmake --build --preset dos (needs Debian's zip)"


class DosZipTest(unittest.TestCase):
    def setUp(self):
        path = os.path.join(DOS_BUILD_DIR, "QUENLIX.ZIP")
        if not os.path.isfile(path):
            raise AssertionError(f"{path} is missing: {BUILD_HINT}")
        self.zip = zipfile.ZipFile(path)
        self.addCleanup(self.zip.close)

    def test_names_and_programs(self):
        self.assertEqual(sorted(self.zip.namelist()), NAMES)
        for info in self.zip.infolist():
            self.assertRegex(info.filename, r"^[A-Z0-9_]{1,8}\.[A-Z0-9]{1,3}$")
            self.assertEqual(info.create_system, 0, f"{info.filename} made as on MS-DOS")
        for name in ("QUENCHIP.COM", "QUENLOW.COM"):
            with open(os.path.join(DOS_BUILD_DIR, name), "rb") as built:
                self.assertEqual(self.zip.read(name), built.read(), name)

    def dos_text(self, name):
        """A text file of the zip, checked for CR LF line ends and printable ASCII within 80
        columns; its text with plain line ends."""
        data = self.zip.read(name)
        self.assertTrue(data.endswith(b"\r\n"), name)
        lines = data[:-2].split(b"\r\n")
        for number, line in enumerate(lines, 1):
            self.assertNotIn(b"\n", line, f"{name} line {number}: a line feed without a carriage return")
            self.assertNotIn(b"\r", line, f"{name} line {number}: a carriage return without a line feed")
            self.assertRegex(line, rb"^[ -~]*$", f"{name} line {number}: printable ASCII only, no tab")
            self.assertLessEqual(len(line), 80, f"{name} line {number}")
        return data.decode("ascii").replace("\r\n", "\n")

    def test_licence(self):
        with open(os.path.join(SOURCE_DIR, "LICENSE")) as f:
            self.assertEqual(self.dos_text("LICENSE.TXT"), f.read())

    def test_readme(self):
        text = self.dos_text("README.TXT")
        for words in ("QUENCHIP", "QUENLOW", "80386", "EGA or VGA", "DOS 2.0", "A20 off", "A20 on",
                      "HIMEM.SYS", "ERRORLEVEL", REPORTING_SECTION):
            self.assertIn(words, text)
        # Where problems go: the repository when the build was given it, else the README's section.
        said = " ".join(text[text.index(f"\n{REPORTING_SECTION}\n"):].split())
        where = PROJECT_URL or f'as the section "{REPORTING_SECTION}" of README.md'
        self.assertIn(f"go to the issue tracker of the project's repository{':' if PROJECT_URL else ','} {where}", said)
        self.assertNotRegex(text, r"[^ ]@[^ ]", "no mail address")
        statuses = re.findall(r"^  ([0-9]+)   ", text, re.MULTILINE)
        self.assertEqual(statuses, ["0", "1", "2", "8"])
        self.assertNotRegex(text, "@[A-Z_]+@", "every value filled in")


if __name__ == "__main__":
    unittest.main()
