#!/usr/bin/env python3
"""What a ctest run did, read from its own records, for scripts/test.sh.

usage: ctest_report.py summary JUNIT TESTS_JSON
       ctest_report.py output JUNIT

JUNIT is the file ctest --output-junit wrote, TESTS_JSON what ctest --show-only=json-v1
printed for the same build. "summary" prints one line, "N tests: P passed, S skipped,
F failed", then a line for each test skipped (with the reason it printed on a line
"SKIPPED: reason"), each that failed (how: its exit, its TIMEOUT run out, or a test it
needs having failed) and each that has no TIMEOUT. It exits with status 0 when all ran
and passed, 3 when tests were skipped and none failed, 1 otherwise. "output" prints
what each failed test wrote."""
import json
import re
import sys
import xml.etree.ElementTree as ElementTree

SKIPPED_BY_STATUS = "SKIP_RETURN_CODE="


def cases(junit):
    """(name, outcome, message, seconds, output) of each test, outcome "passed", "skipped",
    "not run" (a fixture or dependency failed) or "failed"."""
    found = []
    for case in ElementTree.parse(junit).getroot().iter("testcase"):
        skipped, failure = case.find("skipped"), case.find("failure")
        output = case.findtext("system-out") or ""
        if skipped is not None:
            message = skipped.get("message", "")
            outcome = "skipped" if message.startswith(SKIPPED_BY_STATUS) else "not run"
            if outcome == "not run":
                message = output.strip() or message
        elif failure is not None or case.get("status") == "fail":
            outcome, message = "failed", (failure.get("message", "") if failure is not None else "")
        else:
            outcome, message = "passed", ""
        found.append((case.get("name"), outcome, message, float(case.get("time") or 0), output))
    return found


def timeouts(tests_json):
    """{name: TIMEOUT in seconds, or None} of every test of the build."""
    with open(tests_json) as f:
        tests = json.load(f)["tests"]
    return {t["name"]: next((p["value"] for p in t.get("properties", []) if p["name"] == "TIMEOUT"), None)
            for t in tests}


def skip_reason(output):
    reasons = re.findall(r"^SKIPPED: (.*)$", output, re.MULTILINE)
    return "; ".join(reasons) or "no reason given"


def summary(junit, tests_json):
    found = cases(junit)
    limits = timeouts(tests_json)
    count = {outcome: sum(1 for c in found if c[1] == outcome) for outcome in ("passed", "skipped", "not run", "failed")}
    failed = count["failed"] + count["not run"]
    print(f"{len(found)} tests: {count['passed']} passed, {count['skipped']} skipped, {failed} failed")
    for name, outcome, message, seconds, output in found:
        if outcome == "skipped":
            print(f"skipped {name}: {skip_reason(output)}")
        elif outcome == "not run":
            print(f"failed {name}: not run ({message})")
        elif outcome == "failed":
            limit = limits.get(name)
            if limit is not None and seconds >= limit - 0.5:
                print(f"failed {name}: still running when its TIMEOUT of {limit:g} s ran out")
            else:
                print(f"failed {name} ({seconds:.1f} s" + (f": {message})" if message else ")"))
    untimed = sorted(name for name, limit in limits.items() if limit is None)
    for name in untimed:
        print(f"no TIMEOUT: {name}")
    if failed or untimed or not found:
        return 1
    return 3 if count["skipped"] else 0


def output(junit):
    for name, outcome, _, _, text in cases(junit):
        if outcome in ("failed", "not run"):
            print(f"---- {name} ({outcome})")
            print(text.rstrip())
    return 0


def main():
    if len(sys.argv) == 4 and sys.argv[1] == "summary":
        return summary(sys.argv[2], sys.argv[3])
    if len(sys.argv) == 3 and sys.argv[1] == "output":
        return output(sys.argv[2])
    sys.exit(__doc__.split("\n\n")[1])


if __name__ == "__main__":
    sys.exit(main())
