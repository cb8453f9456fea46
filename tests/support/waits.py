"""Waiting on a state: a condition polled until it holds or a deadline passes, never a
fixed sleep that hopes the state has come."""
import time

POLL_SECONDS = 0.01


def wait_until(condition, what, seconds=10, poll=POLL_SECONDS, shows=None):
    """Polls condition() until it gives a true value, and gives that value. Past seconds,
    fails naming what it waited for, followed by what shows() says of the state then."""
    deadline = time.monotonic() + seconds
    while True:
        value = condition()
        if value:
            return value
        if time.monotonic() > deadline:
            detail = shows() if shows else ""
            raise AssertionError(f"timed out after {seconds:g} s waiting for {what}" + (f"; {detail}" if detail else ""))
        time.sleep(poll)
