"""Runs Python tests as ctest runs a suite: python3 -m support.suite NAME... (modules,
classes or tests, as unittest names them), from the suite's folder.

Exits with status 0 when every test passed, 1 when one failed, and 77 (ctest's skip)
when every test was skipped, after a line "SKIPPED: reason" for each. Before ctest's
TIMEOUT (QUENLIX_TEST_TIMEOUT, in seconds) runs out, the test then running is stopped
where it waits, and fails with that place in its traceback, its clean-ups run and no
other test starts; SIGTERM, SIGHUP and SIGINT stop the run too, and what is still open
is closed on the way out (support.cleanup)."""
import os
import signal
import sys
import unittest

from support import cleanup

SKIP_STATUS = 77


class Overdue(Exception):
    """The suite ran into its deadline."""


class _Result(unittest.TextTestResult):
    running = None  # the result of the run in progress, for the deadline to stop

    def startTestRun(self):
        _Result.running = self
        super().startTestRun()


def _arm_deadline(seconds):
    """Stops the run seconds from now, leaving its clean-ups time before ctest's own."""
    margin = min(30.0, seconds * 0.15)

    def too_late(signum, frame):
        print("\nsupport.suite: the clean-ups did not end either; closing what is open and leaving",
              file=sys.stderr, flush=True)
        cleanup.close_all()
        sys.stderr.flush()
        os._exit(1)

    def overdue(signum, frame):
        signal.signal(signal.SIGALRM, too_late)
        signal.alarm(max(1, int(margin / 2)))
        if _Result.running is not None:
            _Result.running.stop()
        raise Overdue(f"still running {seconds - margin:.0f} s after the suite started, close to its ctest "
                      f"TIMEOUT of {seconds:g} s: stopped here")

    signal.signal(signal.SIGALRM, overdue)
    signal.alarm(max(1, int(seconds - margin)))


def _interrupted(signum, frame):
    raise KeyboardInterrupt(signal.Signals(signum).name)


def main(argv=None):
    """Runs the tests named in argv (by default the command line's) and exits as above."""
    names = sys.argv[1:] if argv is None else argv
    if not names:
        sys.exit("usage: python3 -m support.suite NAME...  (test modules, classes or tests)")
    for number in (signal.SIGTERM, signal.SIGHUP):
        signal.signal(number, _interrupted)
    timeout = os.environ.get("QUENLIX_TEST_TIMEOUT")
    if timeout:
        _arm_deadline(float(timeout))
    tests = unittest.defaultTestLoader.loadTestsFromNames(names)
    result = unittest.TextTestRunner(verbosity=2, resultclass=_Result).run(tests)
    signal.alarm(0)
    if not result.wasSuccessful():
        sys.exit(1)
    if result.skipped and len(result.skipped) >= result.testsRun:
        for reason in sorted({reason for _, reason in result.skipped}):
            print(f"SKIPPED: {reason}", flush=True)
        sys.exit(SKIP_STATUS)


if __name__ == "__main__":
    main()
