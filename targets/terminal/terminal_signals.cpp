#include "terminal/terminal_signals.hpp"

#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <limits.h>
#include <poll.h>
#include <unistd.h>

namespace quenlix::terminal_signals {

namespace {

volatile std::sig_atomic_t stopSignal = 0;
volatile std::sig_atomic_t resizeSignal = 0;
volatile std::sig_atomic_t continueSignal = 0;
// SIGCONTs so far, and how many there had been at the last Ctrl-Z.
volatile std::sig_atomic_t continues = 0;
volatile std::sig_atomic_t continuesAtStop = 0;
volatile std::sig_atomic_t shownNow = static_cast<int>(Shown::nothing);
int wakePipe[2] = {-1, -1};
// The pipe's write end, for the handlers: they may read only atomics and volatile flags,
// as the optimiser may keep any other global in a register or drop a store to it.
std::atomic<int> wakeWriteEnd{-1};
static_assert(std::atomic<int>::is_always_lock_free);

constexpr std::size_t longestLeave = 256;
// What an ending signal gives back, kept where its handler needs no allocation.
struct GiveBack {
    termios modes{};
    bool haveModes = false;
    int keyboard = STDIN_FILENO;  // where modes are set
    // The terminal opened once more, apart from standard output, so that its writes can
    // give up instead of waiting; -1 where it could not be.
    int terminal = -1;
    char leaveBytes[2][longestLeave]{};
    std::size_t leaveLengths[2]{};
};
GiveBack giveBackKept;
// giveBackKept for the handler, published once it is whole; null while nothing is caught.
std::atomic<const GiveBack*> giveBack{nullptr};
static_assert(std::atomic<const GiveBack*>::is_always_lock_free);
int terminalAgain = -1;  // GiveBack::terminal, opened at the first install and kept
// How long an ending signal waits for the terminal to take the bytes that give it back.
constexpr long leaveWaitMilliseconds = 500;

// The signals whose default action ends the program; the real-time ones are added.
constexpr int fixedEnding[] = {
    SIGHUP,    SIGINT,  SIGQUIT, SIGILL,  SIGTRAP, SIGABRT, SIGBUS,    SIGFPE,  SIGUSR1, SIGSEGV,
    SIGUSR2,   SIGPIPE, SIGALRM, SIGTERM, SIGXCPU, SIGXFSZ, SIGVTALRM, SIGPROF, SIGSYS,
#ifdef SIGSTKFLT
    SIGSTKFLT,
#endif
#ifdef SIGIO
    SIGIO,
#endif
#ifdef SIGPWR
    SIGPWR,
#endif
};
constexpr int noted[] = {SIGTSTP, SIGCONT, SIGWINCH};
bool caught[NSIG]{};

// A fault from a stack overflow needs a stack of its own for its handler.
alignas(16) char faultStack[64 * 1024];

template <typename Each>
void forEachEnding(Each each) {
    for (int s : fixedEnding) each(s);
#ifdef SIGRTMIN
    for (int s = SIGRTMIN; s <= SIGRTMAX; ++s) each(s);
#endif
}

long millisecondsNow() {
    timespec t{};
    clock_gettime(CLOCK_MONOTONIC, &t);
    return static_cast<long>(t.tv_sec) * 1000 + t.tv_nsec / 1'000'000;
}

// Writes what the terminal takes within the wait, never waiting longer.
void writeWithin(int terminal, const char* bytes, std::size_t count, long milliseconds) {
    int fd = terminal;
    int flags = -1;
    if (fd < 0) {
        // Standard output's description is shared with the shell: non-blocking only meanwhile.
        fd = STDOUT_FILENO;
        flags = fcntl(fd, F_GETFL);
        if (flags >= 0) fcntl(fd, F_SETFL, flags | O_NONBLOCK);
    }
    const long deadline = millisecondsNow() + milliseconds;
    while (count > 0) {
        const ssize_t n = write(fd, bytes, count);
        if (n > 0) {
            bytes += n;
            count -= static_cast<std::size_t>(n);
            continue;
        }
        if (n < 0 && errno == EINTR) continue;
        if (n < 0 && errno != EAGAIN) break;
        const long left = deadline - millisecondsNow();
        if (left <= 0) break;
        pollfd writable{fd, POLLOUT, 0};
        poll(&writable, 1, static_cast<int>(left));
    }
    if (flags >= 0) fcntl(fd, F_SETFL, flags);
}

void unblock(int signal) {
    sigset_t set;
    sigemptyset(&set);
    sigaddset(&set, signal);
    sigprocmask(SIG_UNBLOCK, &set, nullptr);
}

[[noreturn]] void endBy(int signal) {
    struct sigaction byDefault {};
    byDefault.sa_handler = SIG_DFL;
    sigemptyset(&byDefault.sa_mask);
    sigaction(signal, &byDefault, nullptr);
    unblock(signal);
    raise(signal);
    _exit(128 + signal);
}

// Whether setting the terminal's modes reaches it without taking it from a shell: the
// program's process group has it, or the terminal is not the program's controlling one
// (started by setsid, with no job control over it).
bool modesReachTerminal(int keyboard) {
    const int savedErrno = errno;
    const pid_t foreground = tcgetpgrp(keyboard);
    const bool reach = foreground == getpgrp() || (foreground < 0 && errno == ENOTTY);
    errno = savedErrno;
    return reach;
}

// Runs with every other signal blocked, SIGTTOU included.
void onEndingSignal(int signal) {
    const GiveBack* const back = giveBack.load();
    if (back == nullptr) endBy(signal);
    // Modes first: setting them waits for nothing, while the terminal may take no output.
    if (back->haveModes && modesReachTerminal(back->keyboard)) tcsetattr(back->keyboard, TCSANOW, &back->modes);
    const int shown = shownNow;
    if (shown != static_cast<int>(Shown::nothing)) {
        const int which = shown == static_cast<int>(Shown::fullScreen) ? 0 : 1;
        writeWithin(back->terminal, back->leaveBytes[which], back->leaveLengths[which], leaveWaitMilliseconds);
    }
    endBy(signal);
}

void onNotedSignal(int signal) {
    const int savedErrno = errno;
    switch (signal) {
        case SIGTSTP:
            continuesAtStop = continues;
            stopSignal = 1;
            break;
        case SIGWINCH: resizeSignal = 1; break;
        case SIGCONT:
            continues = continues + 1;
            continueSignal = 1;
            break;
        default: break;
    }
    const char wake = 0;
    [[maybe_unused]] ssize_t written = write(wakeWriteEnd.load(), &wake, 1);
    errno = savedErrno;
}

// Copies a leave sequence, after a CAN that ends any sequence a cut write left open.
void keepLeave(GiveBack& back, int which, const char* bytes) {
    const std::size_t length = bytes == nullptr ? 0 : std::strlen(bytes);
    back.leaveBytes[which][0] = 0x18;
    const std::size_t kept = length < longestLeave - 1 ? length : longestLeave - 1;
    std::memcpy(back.leaveBytes[which] + 1, bytes, kept);
    back.leaveLengths[which] = kept + 1;
}

int openTerminalAgain() {
    char name[PATH_MAX];
    if (ttyname_r(STDOUT_FILENO, name, sizeof name) != 0) return -1;
    return open(name, O_WRONLY | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
}

bool defaultAtStart(int signal) {
    struct sigaction previous {};
    return sigaction(signal, nullptr, &previous) == 0 && (previous.sa_flags & SA_SIGINFO) == 0 &&
           previous.sa_handler == SIG_DFL;
}

}  // namespace

bool install(int keyboard, const termios* foundModes, const char* leaveFull, const char* leaveNormal) {
    if (wakePipe[0] < 0 && pipe2(wakePipe, O_CLOEXEC | O_NONBLOCK) != 0) return false;
    wakeWriteEnd.store(wakePipe[1]);
    if (terminalAgain < 0) terminalAgain = openTerminalAgain();
    // Filled while no handler can see it, then published whole.
    giveBack.store(nullptr);
    GiveBack& back = giveBackKept;
    back.keyboard = keyboard;
    back.haveModes = foundModes != nullptr;
    if (foundModes != nullptr) back.modes = *foundModes;
    back.terminal = terminalAgain;
    keepLeave(back, 0, leaveFull);
    keepLeave(back, 1, leaveNormal);
    giveBack.store(&back);

    stack_t current{};
    if (sigaltstack(nullptr, &current) == 0 && (current.ss_flags & SS_DISABLE) != 0) {
        stack_t own{};
        own.ss_sp = faultStack;
        own.ss_size = sizeof faultStack;
        sigaltstack(&own, nullptr);
    }

    struct sigaction ending {};
    ending.sa_handler = onEndingSignal;
    ending.sa_flags = SA_ONSTACK;
    sigfillset(&ending.sa_mask);
    forEachEnding([&ending](int s) {
        if (caught[s] || defaultAtStart(s)) caught[s] = sigaction(s, &ending, nullptr) == 0;
    });

    struct sigaction note {};
    note.sa_handler = onNotedSignal;
    note.sa_flags = SA_RESTART;
    sigemptyset(&note.sa_mask);
    for (int s : noted) sigaddset(&note.sa_mask, s);
    for (int s : noted) {
        // A Ctrl-Z ignored at the start stays ignored.
        if (s == SIGTSTP && !caught[s] && !defaultAtStart(s)) continue;
        caught[s] = sigaction(s, &note, nullptr) == 0;
    }
    return true;
}

void uninstall() {
    shownNow = static_cast<int>(Shown::nothing);
    struct sigaction byDefault {};
    byDefault.sa_handler = SIG_DFL;
    sigemptyset(&byDefault.sa_mask);
    for (int s = 1; s < NSIG; ++s) {
        if (!caught[s]) continue;
        sigaction(s, &byDefault, nullptr);
        caught[s] = false;
    }
    giveBack.store(nullptr);
}

void setShown(Shown shown) { shownNow = static_cast<int>(shown); }

int wakeDescriptor() { return wakePipe[0]; }

void clearWake() {
    char drain[64];
    while (wakePipe[0] >= 0 && read(wakePipe[0], drain, sizeof drain) > 0) {
    }
}

Noted takeNoted() {
    // A flag is cleared only once seen, so a signal arriving meanwhile is kept.
    auto takeFlag = [](volatile std::sig_atomic_t& flag) {
        const int value = flag;
        if (value != 0) flag = 0;
        return value != 0;
    };
    Noted arrived;
    arrived.stop = takeFlag(stopSignal);
    arrived.resized = takeFlag(resizeSignal);
    arrived.continued = takeFlag(continueSignal);
    return arrived;
}

TerminalCallsGoThrough::TerminalCallsGoThrough() {
    sigset_t set, previous;
    sigemptyset(&set);
    sigaddset(&set, SIGTTOU);
    sigprocmask(SIG_BLOCK, &set, &previous);
    wasBlocked_ = sigismember(&previous, SIGTTOU) == 1;
}

TerminalCallsGoThrough::~TerminalCallsGoThrough() {
    if (!wasBlocked_) unblock(SIGTTOU);
}

void stopHere() {
    if (continues != continuesAtStop) return;
    struct sigaction previous {};
    struct sigaction stopDefault {};
    stopDefault.sa_handler = SIG_DFL;
    sigemptyset(&stopDefault.sa_mask);
    sigaction(SIGTSTP, &stopDefault, &previous);
    unblock(SIGTSTP);
    raise(SIGTSTP);
    sigaction(SIGTSTP, &previous, nullptr);
}

}  // namespace quenlix::terminal_signals
