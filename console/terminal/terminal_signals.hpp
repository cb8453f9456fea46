#pragma once
// The signals that concern the terminal, caught by a handler that only notes them and
// wakes the main path; the main path acts on them (restore, suspend, redraw).
namespace quenlix::terminal_signals {

// What arrived since the last take().
struct Pending {
    int terminate = 0;  // Ctrl-C, SIGTERM, SIGHUP or SIGQUIT: its number; 0 when none
    bool stop = false;  // Ctrl-Z
    bool resized = false;
    bool continued = false;
};

// Catches Ctrl-C, SIGTERM, SIGHUP, SIGQUIT, Ctrl-Z, SIGCONT and resizes. A signal the
// program was started with ignored (as under nohup) stays ignored. Returns false when
// the wake-up pipe cannot be made.
bool install();
// Gives every caught signal back its default action.
void uninstall();
// Readable once a signal has arrived, until clearWake().
int wakeDescriptor();
void clearWake();
// Pending signals, forgotten as they are returned. Makes no system call, so it can be
// asked at every step.
Pending take();

// Ends the program by signal number, as its default action would.
[[noreturn]] void endBy(int signal);
// Stops the program as Ctrl-Z would, and returns once it is continued.
void stopHere();

}  // namespace quenlix::terminal_signals
