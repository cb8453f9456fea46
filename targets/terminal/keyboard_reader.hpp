#pragma once
// The keyboard's bytes, read one at a time: the bytes that come after the run's last key
// stay unread, for whatever reads the terminal next (the shell).
#include <poll.h>
#include <signal.h>

#include "terminal/monotonic_clock.hpp"

namespace quenlix {

class KeyboardReader {
public:
    // The system's ppoll, or a stand-in for it.
    using Poll = int (*)(pollfd*, nfds_t, const timespec*, const sigset_t*);
    // Errors of the wait in a row, a short pause after each, that end the reading.
    static constexpr int persistentErrors = 100;
    static constexpr Nanoseconds pauseAfterError = 10 * nanosecondsPerMillisecond;

    // Reads keyboard; a byte on wake ends a wait too (wake may be -1: none).
    explicit KeyboardReader(int keyboard = -1, int wake = -1, Poll poll = ::ppoll)
        : keyboard_(keyboard), wake_(wake), poll_(poll) {}

    enum class Waited {
        nothing,  // the time ran out, or a signal or the wake descriptor ended the wait
        byte,     // one byte was read
        closed,   // the keyboard has gone: its end was read, or it is no terminal any more
        failed,   // the wait itself failed, persistentErrors times in a row (error() says why)
    };
    // Waits up to timeout (never: no limit) for a byte, which it reads. woken tells whether
    // the wake descriptor is readable (the caller drains it).
    Waited wait(Nanoseconds timeout, char& byte, bool& woken);
    // The errno of the last failure.
    int error() const { return error_; }

private:
    int keyboard_;
    int wake_;
    Poll poll_;
    int failures_ = 0;
    int error_ = 0;
};

}  // namespace quenlix
