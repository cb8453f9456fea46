#!/usr/bin/env python3
"""Runs one program in a tmux pane as a job-control shell runs a job.

usage: pane_runner.py STATUS_FILE [--say] [--stdin-null] [--stdout FILE] [--stderr FILE] -- PROGRAM ARGS...

The program gets its own process group in the terminal's foreground, so Ctrl-C and
Ctrl-Z reach it alone (and the processes it starts). When it stops, the runner takes the
terminal back and sets the modes it found again, as a job-control shell does, prints
"[stopped]" and continues it in the foreground after a line is typed. When it ends,
STATUS_FILE receives "exit N" or "signal N" and whether the terminal's modes are as they
were before it ran; with --say the same is printed where the program left the cursor,
where a shell prompt would appear. The runner then waits to be killed, so the pane and
its screen stay.
"""
import os
import signal
import sys
import termios


def main():
    status_path = sys.argv[1]
    options = sys.argv[2:sys.argv.index("--")]
    argv = sys.argv[sys.argv.index("--") + 1:]
    say = "--say" in options

    def option_value(name):
        return options[options.index(name) + 1] if name in options else None

    signal.signal(signal.SIGTTOU, signal.SIG_IGN)
    modes_before = termios.tcgetattr(0)
    pid = os.fork()
    if pid == 0:
        os.setpgid(0, 0)
        os.tcsetpgrp(0, os.getpid())
        signal.signal(signal.SIGTTOU, signal.SIG_DFL)
        # Python ignores these two; a shell starts its commands with neither ignored.
        signal.signal(signal.SIGPIPE, signal.SIG_DFL)
        signal.signal(signal.SIGXFSZ, signal.SIG_DFL)
        if "--stdin-null" in options:
            fd = os.open(os.devnull, os.O_RDONLY)
            os.dup2(fd, 0)
        for name, target in (("--stdout", 1), ("--stderr", 2)):
            path = option_value(name)
            if path:
                fd = os.open(path, os.O_WRONLY | os.O_CREAT | os.O_TRUNC, 0o644)
                os.dup2(fd, target)
        try:
            os.execv(argv[0], argv)
        finally:
            os._exit(127)
    try:
        os.setpgid(pid, pid)
    except OSError:
        pass
    while True:
        _, status = os.waitpid(pid, os.WUNTRACED)
        if os.WIFSTOPPED(status):
            os.tcsetpgrp(0, os.getpgrp())
            termios.tcsetattr(0, termios.TCSADRAIN, modes_before)
            print("[stopped]", flush=True)
            sys.stdin.readline()
            os.tcsetpgrp(0, pid)
            os.killpg(pid, signal.SIGCONT)
            continue
        break
    os.tcsetpgrp(0, os.getpgrp())
    ended = f"exit {os.WEXITSTATUS(status)}" if os.WIFEXITED(status) else f"signal {os.WTERMSIG(status)}"
    modes = "modes restored" if termios.tcgetattr(0) == modes_before else "modes changed"
    with open(status_path + ".tmp", "w") as out:
        out.write(f"{ended}\n{modes}\n")
    os.rename(status_path + ".tmp", status_path)
    if say:
        print(f"[{ended}]", flush=True)
    while True:
        signal.pause()


if __name__ == "__main__":
    main()
