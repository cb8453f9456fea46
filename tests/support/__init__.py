"""What the Python test suites share, written once: ctest puts tests/ on PYTHONPATH, so any
suite says `from support.tmux import Pane` with no path of its own to add. `suite` runs a
suite as ctest does (skip status, deadline before ctest's TIMEOUT) and `cleanup` closes what
a test left open when the process exits; `waits` polls a state until it holds; `proc`
reads /proc, taking a process that ends mid-read as gone; `messages` is the rule of what
counts as a message and what a walk finds; `screens` reads the screen models of
tests/screens and gives every screen of a walk; `tmux` runs the host programs in a
private tmux server (pane_runner.py is what runs in its pane) and reads the screen back;
`terminal_stream`
reads the bytes a program sent (the title's clock in them); `dos` holds the
DOS suites' programs, display modes, title colours and no-EGA report; `picture` and
`saved_screen` read DOS screens back from pixels and from video memory; `qemu_monitor`
talks to QEMU's monitor (QMP)."""
