"""The files that scripts/release.sh left in dist/ (QUENLIX_DIST_DIR), as a user gets them:
their names with the version and SHA256SUMS over them; the source tarball's tree; the Debian
package unpacked into a scratch root, its quenchip listing SeaBIOS; and QUENCHIP.COM of the
DOS zip walking DOSBox's ROM BIOS to its completion screen."""
import os
import re
import shutil
import tarfile
import tempfile
import unittest
import zipfile

from dos.session import Session
from release import BIOS, INSTALLED, SOURCE_DIR, run, tree
from support.messages import expected_messages
from support.saved_screen import SavedScreen

DIST_DIR = os.environ.get("QUENLIX_DIST_DIR", os.path.join(SOURCE_DIR, "dist"))
MAKE_HINT = "bash scripts/release.sh makes it"


def project_version():
    with open(os.path.join(SOURCE_DIR, "CMakeLists.txt")) as f:
        return re.search(r"^project\(quenlix VERSION ([0-9.]+)", f.read(), re.M).group(1)


VERSION = project_version()
ARCH = run("dpkg", "--print-architecture").stdout.strip()
TARBALL = f"quenlix-{VERSION}.tar.gz"
PACKAGE = f"quenlix_{VERSION}-1_{ARCH}.deb"
DOS_ZIP = f"quenlix-dos-{VERSION}.zip"
PAGE_ZIP = f"quenlix-web-{VERSION}.zip"


def dist_file(name):
    path = os.path.join(DIST_DIR, name)
    if not os.path.isfile(path):
        raise AssertionError(f"{path} is missing: {MAKE_HINT}")
    return path


def scratch(test, prefix):
    folder = tempfile.mkdtemp(prefix=prefix)
    test.addCleanup(shutil.rmtree, folder, ignore_errors=True)
    return folder


class ReleaseFilesTest(unittest.TestCase):
    def test_the_files_carry_the_version_and_their_sums(self):
        files = {TARBALL, PACKAGE, DOS_ZIP, PAGE_ZIP}
        self.assertEqual(set(os.listdir(DIST_DIR)), files | {"SHA256SUMS"})
        checked = run("sha256sum", "--strict", "-c", "SHA256SUMS", cwd=DIST_DIR)
        self.assertEqual(checked.returncode, 0, checked.stdout + checked.stderr)
        self.assertEqual(set(re.findall(r"^(.*): OK$", checked.stdout, re.M)), files)

    def test_the_tarball_holds_the_tracked_sources_in_one_folder(self):
        with tarfile.open(dist_file(TARBALL)) as tar:
            members = {m.name: m for m in tar.getmembers()}
            files = {name.removeprefix(f"quenlix-{VERSION}/") for name, m in members.items() if not m.isdir()}
            self.assertEqual({name.split("/")[0] for name in members}, {f"quenlix-{VERSION}"})
            self.assertIn(f"project(quenlix VERSION {VERSION} ",
                          tar.extractfile(f"quenlix-{VERSION}/CMakeLists.txt").read().decode())
        self.assertFalse({name for name in files if name.split("/")[0] in ("build", "dist")})
        tracked = run("git", "ls-files", cwd=SOURCE_DIR)
        if tracked.returncode == 0:
            self.assertEqual(files, set(tracked.stdout.splitlines()))
        else:
            self.assertLessEqual({"CMakeLists.txt", "README.md", "LICENSE", "scripts/release.sh"}, files)

    def test_the_package_unpacked_lists_seabios(self):
        root = scratch(self, "quenlix-dist-deb-")
        unpacked = run("dpkg-deb", "-x", dist_file(PACKAGE), root)
        self.assertEqual(unpacked.returncode, 0, unpacked.stderr)
        self.assertLessEqual(INSTALLED, tree(root))
        self.assertEqual(run("dpkg-deb", "-f", dist_file(PACKAGE), "Version").stdout.strip(), f"{VERSION}-1")
        listed = run(os.path.join(root, "usr", "bin", "quenchip"), "--list", "--rom", BIOS)
        self.assertEqual(listed.returncode, 0, listed.stderr)
        with open(BIOS, "rb") as f:
            segment = f.read()[-0x10000:]
        expected = "".join(f"F000:{offset:04X}\t{len(text)}\t{text}\n" for offset, text in expected_messages(segment))
        self.assertGreater(expected.count("\n"), 3)
        self.assertEqual(listed.stdout, expected)
        version = run(os.path.join(root, "usr", "bin", "quenlow"), "--version")
        self.assertEqual(version.stdout.splitlines()[0], f"quenlow (Quenlix) {VERSION}")

    def test_the_dos_zips_quenchip_walks_dosboxs_bios_to_the_end(self):
        # The session's test helpers come from the release build; its programs from the zip.
        session = Session()
        self.addCleanup(session.close)
        with zipfile.ZipFile(dist_file(DOS_ZIP)) as dos_zip:
            for name in ("QUENCHIP.COM", "QUENLOW.COM"):
                with open(session.path(name), "wb") as f:
                    f.write(dos_zip.read(name))
        # F1 ends the title screen, a key each report; the BIOS buffer holds 15 keys.
        queued = 14
        session.run_headless(["DUMPMEM F000 F000.BIN", "PUTKEYS ~3B" + "k" * (queued - 1), "QUENCHIP",
                              "SAVESCR SCREEN.BIN"])
        with open(session.path("F000.BIN"), "rb") as f:
            reports = len(expected_messages(f.read()))
        saved = SavedScreen(session.path("SCREEN.BIN"))
        self.assertEqual((saved.status, saved.ending), (0, 0), "exit status, kind of ending")
        self.assertEqual(saved.mode, 0x03, "the completion screen is not in text mode 03h")
        self.assertTrue(0 < reports < queued, f"{reports} messages in DOSBox's segment F000")
        self.assertEqual(saved.keys_left, queued - 1 - reports, "keys taken beyond the title and the reports")


if __name__ == "__main__":
    unittest.main()
