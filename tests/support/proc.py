"""What /proc says of a process: its state, memory, processor time, children and what it
sleeps in. A process can end between any two reads, or during one (the read then fails
with ESRCH): every reader here gives None, or False or [], for a process that has gone,
and treats a zombie, which has ended but is not yet reaped, as gone."""
import os

# The numbers of read(2) and write(2) on this machine, as /proc/PID/syscall gives them.
READ_CALL = {"x86_64": "0", "aarch64": "63", "i686": "3"}.get(os.uname().machine)
WRITE_CALL = {"x86_64": "1", "aarch64": "64", "i686": "4"}.get(os.uname().machine)
# And of ppoll(2), whose third argument is its time limit (0x0: none).
PPOLL_CALL = {"x86_64": "271", "aarch64": "73", "i686": "309"}.get(os.uname().machine)


def read(pid, name):
    """The text of /proc/PID/NAME, or None once the process has gone."""
    try:
        with open(f"/proc/{pid}/{name}") as f:
            return f.read()
    except (FileNotFoundError, ProcessLookupError):
        return None


def state(pid):
    """The one-letter state of a process (R, S, T, ...), or None once it has ended."""
    stat = read(pid, "stat")
    if stat is None:
        return None
    letter = stat.rsplit(")", 1)[1].split()[0]
    return None if letter in ("Z", "X") else letter


def status(pid):
    """The fields of /proc/PID/status by name, or None once the process has ended."""
    text = read(pid, "status")
    if text is None:
        return None
    fields = dict(line.split(":\t", 1) for line in text.splitlines() if ":\t" in line)
    return None if fields.get("State", "").startswith(("Z", "X")) else fields


def kib(fields, name):
    """A size field of status(), such as VmRSS, in KiB."""
    return int(fields[name].split()[0])


def cpu_seconds(pid):
    """The processor time the process has used, user and system, or None once it has gone."""
    stat = read(pid, "stat")
    if stat is None:
        return None
    fields = stat.rsplit(")", 1)[1].split()
    return (int(fields[11]) + int(fields[12])) / os.sysconf("SC_CLK_TCK")


def children(pid):
    """The process's children, none once it has gone."""
    text = read(pid, f"task/{pid}/children")
    return [int(child) for child in text.split()] if text else []


def descendants(pid):
    """The process's children, their children and so on, none once it has gone."""
    found = []
    todo = children(pid)
    while todo:
        p = todo.pop()
        found.append(p)
        todo += children(p)
    return found


def descendant(pid, name):
    """The first process named name (its comm) among pid and its descendants, or None."""
    todo = [pid]
    while todo:
        p = todo.pop()
        if (read(p, "comm") or "").strip() == name:
            return p
        todo += children(p)
    return None


def sleeps_in_poll(pid):
    """Whether the process sleeps in poll(2): the programs' key wait."""
    return state(pid) == "S" and "poll" in (read(pid, "wchan") or "")


def waits_without_time_limit(pid):
    """Whether the process sleeps in a ppoll(2) with no time limit: the programs' key wait
    with no frame to show and no key half come (where that can be told; else any poll)."""
    if PPOLL_CALL is None:
        return sleeps_in_poll(pid)
    call = _syscall(pid)
    return state(pid) == "S" and call[:1] == [PPOLL_CALL] and len(call) > 3 and call[3] == "0x0"


def _syscall(pid):
    """The fields of /proc/PID/syscall (the call's number first) while it sleeps in one."""
    text = read(pid, "syscall")
    return text.split() if text else []


def sleeps_writing(pid):
    """Whether the process sleeps in a write(2): output that nothing takes."""
    if state(pid) != "S":
        return False
    if WRITE_CALL is not None:
        return _syscall(pid)[:1] == [WRITE_CALL]
    wchan = read(pid, "wchan")
    return wchan is not None and "poll" not in wchan


def sleeps_reading_input(pid):
    """Whether the process sleeps in a read(2) of its standard input (where that can be told)."""
    if state(pid) != "S":
        return False
    return READ_CALL is None or _syscall(pid)[:2] == [READ_CALL, "0x0"]
