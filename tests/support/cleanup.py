"""Ends what a test started when the test itself cannot: whatever a test leaves open
(a tmux server, Xvfb, QEMU, DOSBox, a temporary folder) when the Python process exits,
interrupted or stopped past its deadline, is closed then; and a program started here is
killed by the kernel if this process is killed first."""
import atexit
import ctypes
import os
import select
import shutil
import signal
import sys
import tempfile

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


class Folder:
    """A temporary folder, at .path, removed with what it holds by close() or at exit."""

    def __init__(self, prefix="quenlix-"):
        self.path = tempfile.mkdtemp(prefix=prefix)
        track(self)

    def close(self):
        untrack(self)
        shutil.rmtree(self.path, ignore_errors=True)


_PR_SET_PDEATHSIG = 1


def die_with_parent(signal_number=signal.SIGTERM):
    """For subprocess's preexec_fn: the child is sent signal_number when this process ends,
    even by SIGKILL, which leaves no time to close anything."""
    ctypes.CDLL(None, use_errno=True).prctl(_PR_SET_PDEATHSIG, signal_number, 0, 0, 0)


def watch(pid):
    """A handle on process pid (a pidfd) for end_process, or None when it has gone. Taken
    while the process runs, it stays with that process, whatever pid is given later."""
    try:
        return os.pidfd_open(pid)
    except ProcessLookupError:
        return None


def end_process(handle, seconds=5):
    """Waits up to seconds for the process of handle (from watch) to end, then kills it,
    and closes the handle. For processes this one did not start (a tmux server, what runs
    in its panes): those it started it waits for itself."""
    if handle is None:
        return
    try:
        if not select.select([handle], [], [], seconds)[0]:
            signal.pidfd_send_signal(handle, signal.SIGKILL)
            select.select([handle], [], [], seconds)
    except ProcessLookupError:
        pass
    finally:
        os.close(handle)
