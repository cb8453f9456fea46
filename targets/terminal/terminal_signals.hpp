#pragma once
// The signals that concern the terminal. Every signal whose default action ends the
// program is caught by a handler that gives the terminal back at once, as far as it can
// without waiting on it, and then ends the program by that signal: the main path may be
// held in a write to a terminal that takes no output, or at a fault it cannot go on
// from. Ctrl-Z, SIGCONT and resizes are only noted, and the main path acts on them.
#include <termios.h>

namespace quenlix::terminal_signals {

// The noted signals that arrived since the last takeNoted().
struct Noted {
    bool stop = false;  // Ctrl-Z
    bool resized = false;
    bool continued = false;
};

// What an ending signal writes to give the screen back: nothing, the bytes that leave
// the full screen, or those that leave the normal screen as the program drew it.
enum class Shown { nothing, fullScreen, normalScreen };

// Catches the ending signals, Ctrl-Z, SIGCONT and resizes. A signal whose action at the
// start is not the default (ignored, as under nohup, or a checker's handler) is left as
// it is. foundModes (may be null) are the modes that an ending signal sets again on
// keyboard, the terminal the keys are read from; leaveFull and leaveNormal the bytes it
// writes for each Shown to the terminal on standard output. Returns false when the
// wake-up pipe cannot be made.
bool install(int keyboard, const termios* foundModes, const char* leaveFull, const char* leaveNormal);
// Gives every caught signal back its default action.
void uninstall();
// What the terminal shows now, for an ending signal to give back.
void setShown(Shown shown);

// Readable once a signal has arrived, until clearWake().
int wakeDescriptor();
void clearWake();
// The noted signals, forgotten as they are returned. Makes no system call, so it can be
// asked at every step.
Noted takeNoted();

// Keeps SIGTTOU from stopping the program while it lives, so that the terminal can be
// given back also after the shell took it (a stop there would be seen by no shell).
class TerminalCallsGoThrough {
public:
    TerminalCallsGoThrough();
    ~TerminalCallsGoThrough();
    TerminalCallsGoThrough(const TerminalCallsGoThrough&) = delete;
    TerminalCallsGoThrough& operator=(const TerminalCallsGoThrough&) = delete;

private:
    bool wasBlocked_;
};
// Stops the program as Ctrl-Z would and returns once it is continued; returns at once
// when it was continued after the last Ctrl-Z, whose stop has then been undone already.
void stopHere();

}  // namespace quenlix::terminal_signals
