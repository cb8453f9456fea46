"""Ends what a test started when the test itself cannot: whatever a test leaves open
(a tmux server, Xvfb, QEMU, DOSBox, a temporary folder) when the Python process exits,
interrupted or stopped past its deadline, is closed then; and a program started here is
killed by the kernel if this process is killed first."""
import atexit
import ctypes
import signal
import sys

_open = []


def track(resource):
    """Has resource.close() called at exit unless untrack(resource) came first; gives resource."""
    _open.append(resource)
    return resource


def untrack(resource):
    """resource is closed (or closing): nothing to do for it at exit."""
    if resource in _open:
        _open.remove(resource)


@atexit.register
def close_all():
    """Closes every resource still tracked, the newest first."""
    while _open:
        resource = _open.pop()
        try:
            resource.close()
        except Exception as e:  # one that cannot close keeps no other open
            print(f"could not close {resource!r} at exit: {e}", file=sys.stderr)


_PR_SET_PDEATHSIG = 1


def die_with_parent():
    """For subprocess's preexec_fn: the child is sent SIGKILL when this process ends, even
    by SIGKILL, which leaves no time to close anything."""
    ctypes.CDLL(None, use_errno=True).prctl(_PR_SET_PDEATHSIG, signal.SIGKILL, 0, 0, 0)
