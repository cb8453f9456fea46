#!/usr/bin/env bash
# Lints the sources, then builds everything and runs every test: the host and DOS programs
# in one build (unit tests, end-to-end tests in tmux, the install tree, the Debian package,
# the DOS zip, the DOS programs in DOSBox and on QEMU, the web page in Chromium, the virtual
# PC's /dev/mem), the host programs again optimised as users get them and under
# AddressSanitizer + UndefinedBehaviorSanitizer, the release files of scripts/release.sh
# with the tests run on them, and the fuzz targets for a bounded time. Prints a line as
# each stage ends and a summary at the end; each
# stage's whole output is kept in build/logs/ and, when the stage fails, its failing part
# is printed. QUENLIX_FAIL_ON_SKIP=1 (CI sets it) makes a skipped test fail the run.
# Exits non-zero when anything failed.
set -euo pipefail
cd "$(dirname "$0")/.."

jobs=$(nproc)
logs=build/logs
rm -rf "$logs"
mkdir -p "$logs"
begin=$SECONDS
summary=()
status=0
echo "Linting, building and testing everything: a line as each stage ends; whole logs in $logs/"

# report STAGE OUTCOME [DETAIL]...: a line for the stage, now and in the summary.
report() {
    local line detail
    line=$(printf '%-15s %s' "$1" "$2")
    shift 2
    for detail in "$@"; do line+=$'\n'"                  $detail"; done
    echo "$line"
    summary+=("$line")
}

# failed STAGE OUTCOME LOG [LINES]: reports the stage failed and prints the end of its log.
failed() {
    status=1
    report "$1" "FAILED: $2 (log $3)"
    tail -n "${4:-60}" "$3" | sed 's/^/    | /'
}

# step STAGE LOG COMMAND...: runs the command with its output in LOG.
step() {
    local stage=$1 log=$2 started=$SECONDS
    shift 2
    if "$@" >"$log" 2>&1; then
        report "$stage" "passed ($((SECONDS - started)) s)"
    else
        failed "$stage" "exit status $? after $((SECONDS - started)) s" "$log"
        return 1
    fi
}

# The files of the tree: those git tracks, or, outside a clone, all but the builds.
files() {
    if git rev-parse --is-inside-work-tree >/dev/null 2>&1; then
        git ls-files
    else
        find . \( -path ./build -o -path ./.git \) -prune -o -type f -print | sed 's|^\./||'
    fi
}

shell_scripts() {
    local f
    files | while IFS= read -r f; do
        case ${f##*/} in
        *.sh | *.bash) echo "$f" ;;
        *.*) ;;
        *) head -n 1 "$f" | grep -qE '^#!.*\b(ba)?sh\b' && echo "$f" ;;
        esac
    done
}

lint() {
    local log=$logs/lint.log started=$SECONDS bad=()
    local cxx python shell workflows
    mapfile -t cxx < <(files | grep -E '\.(cpp|hpp|cc|h)$')
    mapfile -t python < <(files | grep -E '\.py$')
    mapfile -t shell < <(shell_scripts)
    mapfile -t workflows < <(files | grep -E '^\.github/workflows/[^/]+\.ya?ml$')
    {
        echo "== clang-format --dry-run --Werror (${#cxx[@]} files)"
        clang-format --dry-run --Werror "${cxx[@]}" || bad+=(clang-format)
        echo "== shellcheck (${#shell[@]} files)"
        shellcheck "${shell[@]}" || bad+=(shellcheck)
        echo "== pyflakes3 (${#python[@]} files)"
        pyflakes3 "${python[@]}" || bad+=(pyflakes)
        echo "== action-validator (${#workflows[@]} files)"
        bash tests/lint/workflows.sh "${workflows[@]}" || bad+=(action-validator)
    } >"$log" 2>&1
    if [ "${#bad[@]}" -eq 0 ]; then
        report lint "passed: clang-format ${#cxx[@]} files, shellcheck ${#shell[@]}, pyflakes ${#python[@]}, workflows ${#workflows[@]} ($((SECONDS - started)) s)"
    else
        failed lint "faults found by $(printf '%s, ' "${bad[@]}" | sed 's/, $//')" "$log" 200
    fi
}

# tests PRESET: ctest of the preset, counted from ctest's own JUnit report: what ran,
# passed, was skipped (and why) and failed (and how), and any test without a TIMEOUT.
# Prints the output of the tests that failed.
tests() {
    local preset=$1 log=$logs/ctest-$1.log junit=$PWD/$logs/ctest-$1.xml list=$logs/ctest-$1.json
    local started=$SECONDS rc=0 counted=0
    ctest --preset "$preset" -j "$jobs" --output-junit "$junit" >"$log" 2>&1 || rc=$?
    local lines=() problem=""
    if ctest --preset "$preset" --show-only=json-v1 >"$list" 2>>"$log" && [ -f "$junit" ]; then
        # (In the process substitution errexit holds: a failing report must still say its status.)
        mapfile -t lines < <(python3 scripts/ctest_report.py summary "$junit" "$list" && echo "status 0" || echo "status $?")
        counted=${lines[-1]#status }
        unset 'lines[-1]'
    else
        lines=("no report from ctest")
        counted=1
    fi
    local outcome="${lines[0]} ($((SECONDS - started)) s)"
    [ "$rc" -ne 0 ] && problem="ctest failed"
    [ "$counted" -eq 1 ] && [ -z "$problem" ] && problem="the report names a fault"
    [ "$counted" -eq 3 ] && [ "${QUENLIX_FAIL_ON_SKIP:-0}" = 1 ] &&
        problem="${problem:+$problem; }a skip fails the run here (QUENLIX_FAIL_ON_SKIP=1)"
    if [ -z "$problem" ]; then
        report "ctest $preset" "$outcome" "${lines[@]:1}"
        return 0
    fi
    status=1
    report "ctest $preset" "FAILED: $outcome: $problem (log $log)" "${lines[@]:1}"
    if [ -f "$junit" ]; then
        python3 scripts/ctest_report.py output "$junit" | tail -n 300 | sed 's/^/    | /'
    else
        tail -n 60 "$log" | sed 's/^/    | /'
    fi
}

# build PRESET: configures and builds the preset, then runs its tests.
build() {
    if step "build $1" "$logs/build-$1.log" \
        bash -c "cmake --preset '$1' && cmake --build --preset '$1' -j '$jobs'"; then
        tests "$1"
    else
        report "ctest $1" "not run: the build failed"
    fi
}

step packages "$logs/packages.log" bash scripts/install-deps.sh || exit 1
lint
# The dev build makes the DOS programs too and runs their tests; the optimised and
# sanitizer builds leave them to it.
build dev
build release-tests
build sanitize
# The release files, made into dist/ as a user gets them, and the tests run on those files;
# the forge's workflow names the real maintainer, a run elsewhere a test one.
export QUENLIX_PACKAGE_MAINTAINER=${QUENLIX_PACKAGE_MAINTAINER:-Quenlix test build <test-build@quenlix.invalid>}
if step release "$logs/release.log" bash scripts/release.sh; then
    step "release tests" "$logs/release-tests.log" bash tests/release/dist.sh || :
else
    report "release tests" "not run: release.sh failed"
fi
if [ -x fuzz/run.sh ]; then
    started=$SECONDS
    if fuzz/run.sh >"$logs/fuzz.log" 2>&1; then
        mapfile -t figures < <(sed -n 's/^fuzz //p' "$logs/fuzz.log")
        report fuzz "passed ($((SECONDS - started)) s)" "${figures[@]}"
    else
        failed fuzz "a target found a fault or did not run" "$logs/fuzz.log" 40
    fi
fi

elapsed=$((SECONDS - begin))
printf '\n==== summary: %s in %dm%02ds (logs in %s) ====\n' \
    "$([ "$status" -eq 0 ] && echo "all passed" || echo "FAILED")" $((elapsed / 60)) $((elapsed % 60)) "$logs"
printf '%s\n' "${summary[@]}"
exit "$status"
