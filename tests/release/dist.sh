#!/usr/bin/env bash
# Runs the release tests on the files that scripts/release.sh left in dist/: the Python
# suites (names and sums, tarball, package, DOS zip in DOSBox) and the page's zip in
# Chromium. Their tools come from release.sh's build folder (build/dist): the DOS test
# helpers, and the host quenchip whose listing the page's report and the package's must show.
set -euo pipefail
cd "$(dirname "$0")/../.."

root=$PWD
work=$root/build/dist
export QUENLIX_DIST_DIR=$root/dist
# What the tests unpack and the browsers' profiles, removed at the end even after a kill.
export TMPDIR=$work/test-scratch
rm -rf "$TMPDIR"
mkdir -p "$TMPDIR"
trap 'rm -rf "$TMPDIR"' EXIT
status=0

# test_deb, the build's package test, checks the shipped package too: its fields,
# dependencies, files and lintian (test_dist checks its version against the project's).
shopt -s nullglob
packages=("$QUENLIX_DIST_DIR"/quenlix_*.deb)
deb_version=""
[ "${#packages[@]}" -eq 1 ] && deb_version=$(dpkg-deb -f "${packages[0]}" Version)
(cd tests/release && PYTHONPATH=$root/tests PYTHONDONTWRITEBYTECODE=1 QUENLIX_TEST_TIMEOUT=240 \
    QUENLIX_BUILD_DIR=$work/build QUENLIX_DOS_BUILD_DIR=$work/build/dos-programs QUENLIX_PACKAGE_DIR=$QUENLIX_DIST_DIR \
    QUENLIX_DEB_VERSION="$deb_version" QUENLIX_BIN_DIR=$work/build/bin \
    python3 -m support.suite test_dist test_deb) || status=1

# puppeteer-core at the version of targets/web/package-lock.json, installed again only when that changed.
modules=$work/test-modules
if ! cmp -s targets/web/package-lock.json "$modules/package-lock.json" || [ ! -d "$modules/node_modules/puppeteer-core" ]; then
    rm -rf "$modules"
    mkdir -p "$modules"
    cp targets/web/package.json targets/web/package-lock.json targets/web/.npmrc "$modules/"
    (cd "$modules" && npm ci --ignore-scripts --no-audit --no-fund --loglevel=error)
fi
QUENLIX_NODE_MODULES=$modules/node_modules QUENLIX_HOST_BIN_DIR=$work/build/bin \
    timeout 240 node tests/release/page_zip_test.mjs || status=1
exit "$status"
