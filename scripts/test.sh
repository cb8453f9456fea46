#!/usr/bin/env bash
# Builds everything and runs every test: unit and end-to-end tests of the host programs
# (plain and under AddressSanitizer + UndefinedBehaviorSanitizer), the DOS programs in
# DOSBox, and the fuzz targets for a bounded time. Exits non-zero on any failure.
set -euo pipefail
cd "$(dirname "$0")/.."

jobs=$(nproc)
bash scripts/install-deps.sh

stage() { printf '\n==== %s ====\n' "$*"; }

stage "DOS programs"
cmake --preset dos >/dev/null
cmake --build --preset dos -j "$jobs"

stage "host build"
cmake --preset dev >/dev/null
cmake --build --preset dev -j "$jobs"

stage "tests"
ctest --preset dev -j "$jobs"

stage "sanitizer build and tests"
cmake --preset sanitize >/dev/null
cmake --build --preset sanitize -j "$jobs"
ctest --preset sanitize -j "$jobs"

if [ -x fuzz/run.sh ]; then
    stage "fuzzing"
    fuzz/run.sh
fi
