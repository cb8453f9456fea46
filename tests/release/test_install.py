"""cmake --install after the README's own build (the programs alone, as scripts/run.sh
builds them), in a scratch build folder of its own: exactly the programs, a manual page
for each (quenlow's a link to the page both share), their bash completion, the README and
the licence, under the prefix asked for and DESTDIR; the pages pass mandoc's lint and
man's checks, carry the version and are found by what users search for; bash-completion
finds the completion where it is installed, and it completes options and file names."""
import gzip
import os
import re
import shutil
import subprocess
import tempfile
import unittest

from release import BUILD_DIR, INSTALLED, PROJECT_URL, REPORTING_SECTION, SOURCE_DIR, VERSION, run, tree

PAGE = os.path.join(SOURCE_DIR, "targets", "terminal", "man", "quenchip.1")
# The README's install, word for word; the test runs it in a build folder of its own.
README_INSTALL = [
    "cmake --preset release -DBUILD_TESTING=OFF",
    "cmake --build --preset release --target quenchip quenlow",
    "sudo cmake --install build/release",
]
BASH_COMPLETION = "/usr/share/bash-completion/bash_completion"


def readme_install():
    """The commands of the README's first shell block under "## Installing", comments dropped."""
    with open(os.path.join(SOURCE_DIR, "README.md")) as f:
        text = f.read()
    section = text[text.index("\n## Installing\n"):]
    block = re.search(r"```sh\n(.*?)```", section, re.S).group(1)
    return [re.sub(r"\s+#.*", "", line).strip() for line in block.splitlines() if line.strip()]


class InstallTest(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.scratch = tempfile.mkdtemp(prefix="quenlix-readme-build-", dir=BUILD_DIR)
        build = os.path.join(cls.scratch, "build")
        # The preset's own folder is build/release in the source tree: -B moves it here.
        for argv in (["cmake", "--preset", "release", "-DBUILD_TESTING=OFF", "-S", SOURCE_DIR, "-B", build],
                     ["cmake", "--build", build, "-j", "4", "--target", "quenchip", "quenlow"]):
            done = subprocess.run(argv, capture_output=True, text=True, stdin=subprocess.DEVNULL, timeout=200)
            if done.returncode != 0:
                shutil.rmtree(cls.scratch, ignore_errors=True)
                raise AssertionError(f"{' '.join(argv)} failed:\n{done.stdout[-3000:]}{done.stderr[-3000:]}")
        cls.build = build

    @classmethod
    def tearDownClass(cls):
        shutil.rmtree(cls.scratch, ignore_errors=True)

    def setUp(self):
        self.root = tempfile.mkdtemp(prefix="quenlix-install-")
        self.addCleanup(shutil.rmtree, self.root, ignore_errors=True)

    def install(self, prefix, destdir=None):
        env = dict(os.environ)
        env.pop("DESTDIR", None)
        if destdir:
            env["DESTDIR"] = destdir
        done = run("cmake", "--install", self.build, "--prefix", prefix, env=env)
        self.assertEqual(done.returncode, 0, done.stdout + done.stderr)

    def test_the_readme_shows_the_build_this_test_installs(self):
        self.assertEqual(readme_install(), README_INSTALL)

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
                completions = os.path.join(usr, "share", "bash-completion", "completions")
                self.assertEqual(os.readlink(os.path.join(completions, "quenlow")), "quenchip")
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

    def test_help_says_where_problems_go(self):
        """The repository's tracker when the build was given its address, else the installed
        README's section, which sends them to that tracker."""
        usr = os.path.join(self.root, "opt", "usr")
        self.install(usr)
        with open(os.path.join(usr, "share", "doc", "quenlix", "README.md")) as f:
            readme = f.read()
        heading = f"\n## {REPORTING_SECTION}\n"
        self.assertIn(heading, readme)
        section = readme[readme.index(heading):].split("\n## ")[1]
        self.assertIn("issue tracker", section)
        for program in ("quenchip", "quenlow"):
            with self.subTest(program):
                done = run(os.path.join(usr, "bin", program), "--help")
                self.assertEqual((done.returncode, done.stderr), (0, ""))
                last = " ".join(done.stdout.split("\n\n")[-1].split())
                if PROJECT_URL:
                    self.assertEqual(last, f"Report problems in the issue tracker of the project's repository: {PROJECT_URL}")
                else:
                    self.assertEqual(last, f'To report a problem, see "{REPORTING_SECTION}" in the README that comes '
                                     "with Quenlix.")
                self.assertNotRegex(done.stdout, r"[^ ]@[^ ]", "no mail address")

    def complete(self, usr, words, loader=True):
        """What bash offers for the last of words (COMP_WORDS) on quenchip's or quenlow's
        command line, with the programs of usr on PATH: the completion found by
        bash-completion's loader in usr's share folder, as an interactive shell finds it
        under /usr or /usr/local (with loader), or the installed file sourced alone; run in
        usr's parent, where the files to complete lie."""
        script = os.path.join(usr, "share", "bash-completion", "completions", "quenchip")
        load = f'source {BASH_COMPLETION}; __load_completion "$1"' if loader else f"source '{script}'"
        command = (f'{load} || exit 3; registered=$(complete -p "$1") || exit 4; function=${{registered#*-F }}; '
                   'function=${function%% *}; COMP_WORDS=("$@"); COMP_CWORD=$(($# - 1)); '
                   'COMP_LINE="$*"; COMP_POINT=${#COMP_LINE}; '
                   '"$function" "$1" "${COMP_WORDS[COMP_CWORD]}" "${COMP_WORDS[COMP_CWORD - 1]}"; '
                   'printf "%s\\n" "${COMPREPLY[@]}"')
        env = dict(os.environ, PATH=os.path.join(usr, "bin") + os.pathsep + os.environ["PATH"],
                   XDG_DATA_DIRS=os.path.join(usr, "share"), XDG_DATA_HOME=os.path.join(self.root, "no-user-data"))
        done = run("bash", "--norc", "--noprofile", "-c", command, "complete", *words, env=env,
                   cwd=os.path.dirname(usr))
        self.assertEqual((done.returncode, done.stderr), (0, ""), words)
        return sorted(line for line in done.stdout.split("\n") if line)

    def test_bash_completes_options_and_the_files_after_rom_and_image(self):
        usr = os.path.join(self.root, "opt", "usr")
        self.install(usr)
        for name in ("bios.bin", "bios-old.bin", "notes.txt"):
            open(os.path.join(self.root, "opt", name), "w").close()
        # Every option the programs take, short forms included (sorted as the test sorts them).
        options = ["--help", "--image", "--list", "--rom", "--version", "-V", "-h", "-l"]
        cases = [
            (["quenchip", ""], options),
            (["quenchip", "-"], options),
            (["quenlow", "--r"], ["--rom"]),
            (["quenchip", "-l", "--"], ["--help", "--image", "--rom", "--version"]),
            (["quenchip", "--list", "-"], ["--help", "--image", "--rom", "--version", "-V", "-h"]),
            (["quenchip", "--rom", "bi"], ["bios-old.bin", "bios.bin"]),
            (["quenlow", "--list", "--image", "n"], ["notes.txt"]),
            (["quenchip", "--rom", "=", "bios."], ["bios.bin"]),
            (["quenchip", "--rom", "bios.bin", "--"], ["--help", "--list", "--version"]),
            (["quenchip", "--help", ""], []),
            (["quenchip", "-V", ""], []),
        ]
        if not os.path.exists(BASH_COMPLETION):
            raise AssertionError(f"{BASH_COMPLETION} is missing: install Debian's bash-completion")
        for words, offered in cases:
            for loader in (True, False):
                with self.subTest(words=words, loader=loader):
                    self.assertEqual(self.complete(usr, words, loader), offered)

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

    def test_the_manual_page_is_found_by_what_users_search_for(self):
        """apropos and man -k read the NAME line; SEE ALSO names the tools users know; the
        page says where the installed README is."""
        usr = os.path.join(self.root, "opt", "usr")
        self.install(usr)
        man = os.path.join(usr, "share", "man")
        done = run("mandb", "-q", "-u", "-c", man, env=dict(os.environ, MANPATH=man, HOME=self.root))
        self.assertEqual(done.returncode, 0, done.stderr)
        for word in ("bios", "rom", "memory"):
            with self.subTest(word):
                found = run("apropos", word, env=dict(os.environ, MANPATH=man))
                names = {line.split()[0] for line in found.stdout.splitlines()}
                self.assertEqual(names, {"quenchip", "quenlow"}, found.stdout + found.stderr)
        with open(PAGE) as f:
            page = f.read()
        see_also = page[page.index(".SH SEE ALSO"):]
        for tool in ("dmidecode", "strings"):
            self.assertIn(f".BR {tool} (", see_also)
        self.assertIn("/usr/share/doc/quenlix/README.md", page)


if __name__ == "__main__":
    unittest.main()
