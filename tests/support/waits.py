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


def wait_until_steady(read, what, seconds=10, still=0.2, ready=None, poll=POLL_SECONDS):
    """Polls read() until it has given the same value for still seconds, with ready() true
    if given: a file that stops growing, say, with its writer back in its wait. Gives
    that value; past seconds, fails naming what it waited for."""
    seen = {"value": read(), "since": time.monotonic()}

    def steady():
        value = read()
        if value != seen["value"]:
            seen.update(value=value, since=time.monotonic())
            return None
        held = time.monotonic() - seen["since"] >= still and (ready is None or ready())
        return (value,) if held else None

    return wait_until(steady, what, seconds, poll, lambda: f"the last value: {seen['value']!r}")[0]
