"""cmake --install of this build: exactly the programs, a manual page for each (quenlow's
a link to the page both share), the README and the licence, under the prefix asked for
and DESTDIR; the pages pass mandoc's lint and man's checks and carry the version."""
import gzip
import os
import re
import shutil
import tempfile
import unittest

from release import BUILD_DIR, INSTALLED, SOURCE_DIR, VERSION, run, tree

PAGE = os.path.join(SOURCE_DIR, "man", "quenchip.1")


class InstallTest(unittest.TestCase):
    def setUp(self):
        self.root = tempfile.mkdtemp(prefix="quenlix-install-")
        self.addCleanup(shutil.rmtree, self.root, ignore_errors=True)

    def install(self, prefix, destdir=None):
        env = dict(os.environ)
        env.pop("DESTDIR", None)
        if destdir:
            env["DESTDIR"] = destdir
        done = run("cmake", "--install", BUILD_DIR, "--prefix", prefix, env=env)
        self.assertEqual(done.returncode, 0, done.stderr)

    def test_the_install_tree(self):
        cases = [("DESTDIR and /usr", "/usr", os.path.join(self.root, "staged"), os.path.join(self.root, "staged")),
                 ("a prefix of its own", os.path.join(self.root, "opt", "usr"), None, os.path.join(self.root, "opt"))]
        for name, prefix, destdir, top in cases:
            with self.subTest(name):
                self.install(prefix, destdir)
                self.assertEqual(tree(top), INSTALLED)
                usr = os.path.join(top, "usr")
                pages = os.path.join(usr, "share", "man", "man1")
                self.assertEqual(os.readlink(os.path.join(pages, "quenlow.1.gz")), "quenchip.1.gz")
                with gzip.open(os.path.join(pages, "quenchip.1.gz")) as page, open(PAGE, "rb") as source:
                    self.assertEqual(page.read(), source.read())
                for doc in ("README.md", "LICENSE"):
                    with open(os.path.join(usr, "share", "doc", "quenlix", doc), "rb") as f, \
                            open(os.path.join(SOURCE_DIR, doc), "rb") as source:
                        self.assertEqual(f.read(), source.read(), doc)
                for program in ("quenchip", "quenlow"):
                    done = run(os.path.join(usr, "bin", program), "--version")
                    self.assertEqual(done.stdout.splitlines()[0], f"{program} (Quenlix) {VERSION}")
                # man finds the page in the tree by either name (it follows quenlow's link).
                for program in ("quenchip", "quenlow"):
                    done = run("man", "-w", program, env=dict(os.environ, MANPATH=os.path.join(usr, "share", "man")))
                    self.assertEqual(done.stdout.strip(), os.path.join(pages, "quenchip.1.gz"), done.stderr)

    def test_the_manual_page_passes_the_linters(self):
        lint = run("mandoc", "-Tlint", "-W", "warning", PAGE)
        self.assertEqual((lint.returncode, lint.stdout + lint.stderr), (0, ""))
        # As lintian has man check a page: every groff warning shown.
        env = dict(os.environ, LC_ALL="C.UTF-8", MANROFFSEQ="", MANWIDTH="80")
        checked = run("man", "--warnings", "-E", "UTF-8", "-l", "-Tutf8", "-Z", PAGE, env=env)
        self.assertEqual((checked.returncode, checked.stderr), (0, ""))
        with open(PAGE) as f:
            title = f.readline()
        self.assertRegex(title, rf'^\.TH QUENCHIP 1 \d{{4}}-\d\d-\d\d "Quenlix {re.escape(VERSION)}" ')


if __name__ == "__main__":
    unittest.main()
