#!/usr/bin/env bash
# Runs the Python tests TESTS (test modules, classes or tests, as unittest names them: for
# example test_screens or test_firmware.Quenchip) of the suite in the current folder through
# support.suite, or, when something they need is missing, says what and exits 77, which
# ctest reports as a skip. Each NEED is a program and its Debian package; QUENLIX_DOS_UNBUILT,
# when set, says why there are no DOS programs to run.
# Usage: run_suite.sh PYTHON TESTS [PROGRAM:PACKAGE]...
set -euo pipefail

python=$1
tests=$2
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
exec "$python" -m support.suite "$tests"
