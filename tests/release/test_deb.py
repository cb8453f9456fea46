"""The Debian package (cpack -G DEB, of the build under test): its name, fields and computed
library dependencies, its files, what lintian says of it, and its quenchip run from a
scratch folder it was unpacked into (dpkg-deb -x)."""
import os
import re
import shutil
import tempfile
import unittest

from release import BIN_DIR, BIOS, BUILD_DIR, INSTALLED, PACKAGE_DIR, PACKAGE_MAINTAINER, PROJECT_URL, run, tree

DEB_VERSION = os.environ.get("QUENLIX_DEB_VERSION", "")
# Lintian's warnings that stay, each for a reason of its own:
# initial-upload-closes-no-bugs: the package is not meant for Debian's archive, so no
#   request for packaging (ITP) bug exists for its first changelog entry to close.
ALLOWED_WARNINGS = {"initial-upload-closes-no-bugs"}


def package():
    arch = run("dpkg", "--print-architecture").stdout.strip()
    path = os.path.join(PACKAGE_DIR, f"quenlix_{DEB_VERSION}_{arch}.deb")
    if not os.path.isfile(path):
        raise AssertionError(f"{path} is missing: the test release_deb_made makes it with cpack -G DEB")
    return path


class DebianPackageTest(unittest.TestCase):
    def setUp(self):
        self.deb = package()

    def field(self, name):
        return run("dpkg-deb", "-f", self.deb, name).stdout.strip()

    def test_fields_and_dependencies(self):
        self.assertEqual(self.field("Package"), "quenlix")
        self.assertEqual(self.field("Version"), DEB_VERSION)
        self.assertEqual(self.field("Section"), "utils")
        # The packager's setting, and the repository's address as the home page when the build has it.
        self.assertEqual(self.field("Maintainer"), PACKAGE_MAINTAINER)
        self.assertRegex(self.field("Maintainer"), r"^[^<>]+ <[^<>@ ]+@[^<>@ ]+>$")
        self.assertEqual(self.field("Homepage"), PROJECT_URL)
        summary, *extended = self.field("Description").splitlines()
        self.assertTrue(summary and len(summary) <= 80, summary)
        self.assertGreater(len(extended), 3)
        # Computed from the programs' libraries (dpkg-shlibdeps): each with a version.
        depends = {entry.split(" ")[0]: entry for entry in self.field("Depends").split(", ")}
        for library in ("libc6", "libstdc++6", "libtinfo6"):
            self.assertRegex(depends.get(library, ""), rf"^{re.escape(library)} \(>= [0-9.]+\)$", depends)
        # Terminfo alone: no screen library of ncurses' own.
        self.assertFalse({"libncurses6", "libncursesw6"} & depends.keys(), depends)

    def test_no_package_without_its_maintainer(self):
        scratch = tempfile.mkdtemp(prefix="quenlix-cpack-")
        self.addCleanup(shutil.rmtree, scratch, ignore_errors=True)
        done = run("cpack", "-G", "DEB", "--config", os.path.join(BUILD_DIR, "CPackConfig.cmake"), "-B", scratch,
                   "-D", "CPACK_PACKAGE_CONTACT=")
        self.assertNotEqual(done.returncode, 0)
        self.assertIn('configure the build with -DQUENLIX_PACKAGE_MAINTAINER="NAME <ADDRESS>"',
                      " ".join(done.stdout.split() + done.stderr.split()))
        self.assertEqual([name for name in tree(scratch) if name.endswith(".deb")], [])

    def test_files(self):
        listing = run("dpkg-deb", "-c", self.deb).stdout.splitlines()
        owners = {line.split()[1] for line in listing}
        self.assertEqual(owners, {"root/root"})
        names = {line.split()[5].removeprefix("./").split(" -> ")[0] for line in listing if not line.startswith("d")}
        self.assertEqual(names, INSTALLED | {"usr/share/doc/quenlix/copyright", "usr/share/doc/quenlix/changelog.Debian.gz"})

    def test_lintian_finds_no_error(self):
        # Lintian leaves files of its own in its temporary folder: one of the test's, removed.
        scratch = tempfile.mkdtemp(prefix="quenlix-lintian-")
        self.addCleanup(shutil.rmtree, scratch, ignore_errors=True)
        done = run("lintian", "--pedantic", "-I", self.deb, env=dict(os.environ, TMPDIR=scratch))
        tags = [line for line in done.stdout.splitlines() if line[:2] in ("E:", "W:", "I:", "P:", "X:")]
        errors = [line for line in tags if line.startswith("E:")]
        warnings = {line.split()[2] for line in tags if line.startswith("W:")}
        self.assertEqual(errors, [], "\n".join(tags))
        self.assertLessEqual(warnings, ALLOWED_WARNINGS, "\n".join(tags))
        self.assertNotIn("lintian: ", done.stderr.replace("running with root privileges is not recommended!", ""))

    def test_the_unpacked_program_lists_seabios(self):
        root = tempfile.mkdtemp(prefix="quenlix-deb-")
        self.addCleanup(shutil.rmtree, root, ignore_errors=True)
        self.assertEqual(run("dpkg-deb", "-x", self.deb, root).returncode, 0)
        self.assertLessEqual(INSTALLED, tree(root))
        unpacked = run(os.path.join(root, "usr", "bin", "quenchip"), "--list", "--rom", BIOS)
        built = run(os.path.join(BIN_DIR, "quenchip"), "--list", "--rom", BIOS)
        self.assertEqual((unpacked.returncode, unpacked.stderr), (0, built.stderr))
        self.assertGreater(len(unpacked.stdout.splitlines()), 3)
        self.assertEqual(unpacked.stdout, built.stdout)
        version = run(os.path.join(root, "usr", "bin", "quenlow"), "--version")
        self.assertEqual(version.stdout.splitlines()[0], f"quenlow (Quenlix) {DEB_VERSION.split('-')[0]}")


if __name__ == "__main__":
    unittest.main()
