#!/usr/bin/env bash
# Runs one DOSBox suite (test_SUITE.py here) or, when something it needs is missing, says
# what and exits 77, which ctest reports as a skip. QUENLIX_DOS_UNBUILT, when set, says why
# there are no DOS programs to run. Each NEED is a program and its Debian package.
# Usage: run_suite.sh PYTHON SUITE [PROGRAM:PACKAGE]...
set -euo pipefail

python=$1
suite=$2
shift 2

skip() {
    echo "SKIPPED: $*"
    exit 77
}

[ -z "${QUENLIX_DOS_UNBUILT:-}" ] || skip "no DOS programs: $QUENLIX_DOS_UNBUILT"
for need in "$@"; do
    program=${need%%:*}
    command -v "$program" >/dev/null || skip "$program is not installed (Debian package ${need#*:})"
done
exec "$python" -m unittest -v "test_$suite"
