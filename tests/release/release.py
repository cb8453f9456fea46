"""What the release tests share: the folders they read, and the files a user gets."""
import os
import subprocess

BUILD_DIR = os.environ.get("QUENLIX_BUILD_DIR", "")
BIN_DIR = os.environ.get("QUENLIX_BIN_DIR", "")
SOURCE_DIR = os.environ.get("QUENLIX_SOURCE_DIR", os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", ".."))
PACKAGE_DIR = os.environ.get("QUENLIX_PACKAGE_DIR", "")
DOS_BUILD_DIR = os.environ.get("QUENLIX_DOS_BUILD_DIR", "")
VERSION = os.environ.get("QUENLIX_VERSION", "")
BIOS = "/usr/share/seabios/bios.bin"
# The build's settings: the project's repository (may be empty) and the package's maintainer.
PROJECT_URL = os.environ.get("QUENLIX_PROJECT_URL", "")
PACKAGE_MAINTAINER = os.environ.get("QUENLIX_PACKAGE_MAINTAINER", "")
# What --help, README.TXT and README.md say of where problems go.
REPORTING_SECTION = "Reporting problems"

# What an install under the prefix /usr holds, files and links alike.
INSTALLED = {
    "usr/bin/quenchip",
    "usr/bin/quenlow",
    "usr/share/man/man1/quenchip.1.gz",
    "usr/share/man/man1/quenlow.1.gz",
    "usr/share/bash-completion/completions/quenchip",
    "usr/share/bash-completion/completions/quenlow",
    "usr/share/doc/quenlix/README.md",
    "usr/share/doc/quenlix/LICENSE",
}


def tree(root):
    """Every file and link below root, as paths relative to it."""
    found = set()
    for folder, folders, files in os.walk(root):
        for name in files + [f for f in folders if os.path.islink(os.path.join(folder, f))]:
            found.add(os.path.relpath(os.path.join(folder, name), root))
    return found


def run(*argv, **options):
    """argv's run, its output as text; input from /dev/null."""
    return subprocess.run(list(argv), capture_output=True, text=True, stdin=subprocess.DEVNULL, timeout=120, **options)
