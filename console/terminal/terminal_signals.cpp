/*
 * Turns signals into flags that ordinary code collects later. The handler sets a flag, then writes
 * a byte to a pipe; a poll on the read end wakes, clearWake() empties the pipe and take() hands
 * the flags over. install() has to come first, since it makes the pipe. endBy() and stopHere()
 * give a signal its default effect.
 */
#include "console/terminal/terminal_signals.hpp"

#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <unistd.h>

namespace quenlix::terminal_signals {

namespace {

volatile std::sig_atomic_t terminateSignal = 0;
volatile std::sig_atomic_t stopSignal = 0;
volatile std::sig_atomic_t resizeSignal = 0;
volatile std::sig_atomic_t continueSignal = 0;
int wakePipe[2] = {-1, -1};

constexpr int ending[] = {SIGINT, SIGTERM, SIGHUP, SIGQUIT};
constexpr int watched[] = {SIGINT, SIGTERM, SIGHUP, SIGQUIT, SIGTSTP, SIGCONT, SIGWINCH};

void onSignal(int signal) {
    // write() may change errno, which the interrupted code may be about to read.
    const int savedErrno = errno;
    switch (signal) {
        case SIGTSTP: stopSignal = 1; break;
        case SIGWINCH: resizeSignal = 1; break;
        case SIGCONT: continueSignal = 1; break;
        default: terminateSignal = signal; break;
    }
    // A full pipe refuses the byte, but nothing is lost: the unread bytes already keep it
    // readable.
    const char wake = 0;
    [[maybe_unused]] ssize_t written = write(wakePipe[1], &wake, 1);
    errno = savedErrno;
}

bool isEnding(int signal) {
    for (int s : ending)
        if (s == signal) return true;
    return false;
}

void unblock(int signal) {
    sigset_t set;
    sigemptyset(&set);
    sigaddset(&set, signal);
    sigprocmask(SIG_UNBLOCK, &set, nullptr);
}

}  // namespace

bool install() {
    // uninstall() leaves the pipe open, so a later install() reuses it. Non-blocking ends keep the
    // handler from hanging and let clearWake() stop once the pipe is empty.
    if (wakePipe[0] < 0 && pipe2(wakePipe, O_CLOEXEC | O_NONBLOCK) != 0) return false;
    struct sigaction action {};
    action.sa_handler = onSignal;
    action.sa_flags = SA_RESTART;
    sigemptyset(&action.sa_mask);
    for (int s : watched) sigaddset(&action.sa_mask, s);
    for (int s : watched) {
        struct sigaction previous {};
        sigaction(s, nullptr, &previous);
        // SIGCONT and SIGWINCH are caught even if they were ignored.
        if ((isEnding(s) || s == SIGTSTP) && previous.sa_handler == SIG_IGN) continue;
        sigaction(s, &action, nullptr);
    }
    return true;
}

void uninstall() {
    for (int s : watched) {
        struct sigaction previous {};
        sigaction(s, nullptr, &previous);
        if (previous.sa_handler == onSignal) std::signal(s, SIG_DFL);
    }
}

int wakeDescriptor() { return wakePipe[0]; }

void clearWake() {
    char drain[64];
    while (wakePipe[0] >= 0 && read(wakePipe[0], drain, sizeof drain) > 0) {
    }
}

Pending take() {
    // A flag is cleared only once seen, so a signal arriving meanwhile is kept.
    auto takeFlag = [](volatile std::sig_atomic_t& flag) {
        const int value = flag;
        if (value != 0) flag = 0;
        return value;
    };
    Pending pending;
    pending.terminate = takeFlag(terminateSignal);
    pending.stop = takeFlag(stopSignal) != 0;
    pending.resized = takeFlag(resizeSignal) != 0;
    pending.continued = takeFlag(continueSignal) != 0;
    return pending;
}

void endBy(int signal) {
    std::signal(signal, SIG_DFL);
    unblock(signal);
    std::raise(signal);
    // Reached only if the raised signal did not end the process; SIGINT (2) then gives status 130.
    _exit(128 + signal);
}

void stopHere() {
    struct sigaction previous {};
    struct sigaction stopDefault {};
    stopDefault.sa_handler = SIG_DFL;
    sigemptyset(&stopDefault.sa_mask);
    sigaction(SIGTSTP, &stopDefault, &previous);
    // A blocked SIGTSTP would stay pending instead of stopping the process at the raise.
    unblock(SIGTSTP);
    std::raise(SIGTSTP);
    sigaction(SIGTSTP, &previous, nullptr);
}

}  // namespace quenlix::terminal_signals
