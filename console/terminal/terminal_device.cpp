#include "console/terminal/terminal_device.hpp"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <poll.h>
#include <unistd.h>

#include "console/palette.hpp"
#include "console/terminal/terminal_signals.hpp"
#include "console/terminal/terminal_size.hpp"

namespace quenlix {

namespace {

char printable(char ch) {
    const auto code = static_cast<unsigned char>(ch);
    return code >= 32 && code < 127 ? ch : '?';
}

}  // namespace

TerminalDevice::TerminalDevice(const char* program)
    : program_(program), scheme_(colourScheme(TerminfoOutput::colourCount(), std::getenv("NO_COLOR"))) {
    haveFoundModes_ = tcgetattr(STDIN_FILENO, &foundModes_) == 0;
    // What an ending signal writes: the normal screen's attributes and cursor back, and
    // from the full screen the normal screen first.
    TerminfoOutput leave;
    leave.resetAttributes();
    leave.showCursor(true);
    const std::string leaveNormal = leave.take();
    leave.leaveAlternateScreen();
    const std::string leaveFull = leave.take() + leaveNormal;
    if (!terminal_signals::install(haveFoundModes_ ? &foundModes_ : nullptr, leaveFull.c_str(), leaveNormal.c_str()))
        fail("cannot watch for signals: no pipe can be made");
}

TerminalDevice::~TerminalDevice() {
    if (display_ != Display::none || keyboardModesSet_) restoreTerminal();
    curses_.end();
    terminal_signals::uninstall();
}

TerminalDevice::Nanoseconds TerminalDevice::now() {
    timespec t{};
    clock_gettime(CLOCK_MONOTONIC, &t);
    return static_cast<Nanoseconds>(t.tv_sec) * 1'000'000'000 + t.tv_nsec;
}

void TerminalDevice::setMode(int mode) {
    serviceSignals();
    if (mode == graphicsMode) {
        if (display_ != Display::full) {
            if (!curses_.started()) {
                if (!curses_.start(scheme_)) fail("cannot use the terminal: ncurses cannot start on it");
            } else {
                curses_.resume();
            }
            keyboardModesSet_ = false;
            display_ = Display::full;
            terminal_signals::setShown(terminal_signals::Shown::fullScreen);
        }
        // The Console blanks the model next; every cell is sent again, with the first
        // frame that has something on it: the first key poll's, or one frame from now.
        frontValid_ = false;
        nextFrame_ = now() + frame;
        return;
    }
    enterNormalScreen();
}

void TerminalDevice::enterNormalScreen() {
    if (display_ == Display::full) curses_.leave();
    display_ = Display::normal;
    terminal_signals::setShown(terminal_signals::Shown::normalScreen);
    setKeyboardModes();
    terminfo_.showCursor(false);
    terminfo_.clearScreen();
    fillGrid(front_);
    frontValid_ = true;
    pending_ = true;
}

void TerminalDevice::present(const Screen& screen, std::uint32_t changedRows) {
    screen_ = &screen;
    rowsToSend_ |= changedRows;
    serviceSignals();
    pending_ = true;
    flushIfDue();
}

void TerminalDevice::flushIfDue() {
    if (pending_ && now() >= nextFrame_) flush();
}

void TerminalDevice::flush() {
    pending_ = false;
    nextFrame_ = now() + frame;
    if (redrawDue_) redrawAll();
    if (screen_ == nullptr || display_ == Display::none) return;
    const std::uint32_t rows = frontValid_ ? rowsToSend_ : allRows;
    rowsToSend_ = 0;
    if (display_ == Display::full)
        drawFull(rows);
    else
        drawNormal(rows);
    frontValid_ = true;
}

void TerminalDevice::drawFull(std::uint32_t rows) {
    const int shownRows = curses_.height();
    const int shownColumns = curses_.width();
    for (int r = 0; r < screenRows; ++r) {
        if ((rows & rowBit(r + 1)) == 0) continue;
        for (int c = 0; c < screenColumns; ++c) {
            const Cell& cell = screen_->cells[r][c];
            if (frontValid_ && front_[r][c] == cell) continue;
            front_[r][c] = cell;
            if (r < shownRows && c < shownColumns) curses_.put(r, c, printable(cell.ch), cell.fg & 15);
        }
    }
    curses_.update();
}

void TerminalDevice::drawNormal(std::uint32_t rows) {
    const TerminalSize size = currentTerminalSize();
    const int shownRows = size.rowCount > 0 ? size.rowCount : screenRows;
    const int shownColumns = size.columnCount > 0 ? size.columnCount : screenColumns;
    for (int r = 0; r < screenRows; ++r) {
        if ((rows & rowBit(r + 1)) == 0) continue;
        int c = 0;
        while (c < screenColumns) {
            const bool changed = !frontValid_ || front_[r][c] != screen_->cells[r][c];
            if (!changed || r >= shownRows || c >= shownColumns) {
                front_[r][c] = screen_->cells[r][c];
                ++c;
                continue;
            }
            // One run of changed cells after one cursor move.
            terminfo_.moveTo(r, c);
            while (c < screenColumns && c < shownColumns && (!frontValid_ || front_[r][c] != screen_->cells[r][c])) {
                const Cell& cell = screen_->cells[r][c];
                terminfo_.setColour(terminalColour(cell.fg & 15, scheme_));
                terminfo_.put(printable(cell.ch));
                front_[r][c] = cell;
                ++c;
            }
        }
    }
    terminfo_.flush();
}

void TerminalDevice::redrawAll() {
    redrawDue_ = false;
    if (display_ == Display::full) {
        const TerminalSize size = currentTerminalSize();
        if (size.columnCount > 0)
            curses_.resize(size.rowCount, size.columnCount);
        else
            curses_.repaintAll();
        frontValid_ = false;
    } else if (display_ == Display::normal) {
        terminfo_.clearScreen();
        fillGrid(front_);
        frontValid_ = true;
        rowsToSend_ = allRows;
    }
}

void TerminalDevice::redrawAtNextFrame() {
    redrawDue_ = true;
    pending_ = true;
    flushIfDue();
}

void TerminalDevice::serviceSignals() {
    const terminal_signals::Pending pending = terminal_signals::take();
    if (pending.stop) {
        suspend();
    } else if (pending.continued || pending.resized) {
        // Stopped and continued from outside, the terminal's modes may have changed too.
        if (pending.continued) {
            if (display_ == Display::full) curses_.reclaim();
            if (display_ == Display::normal) setKeyboardModes();
        }
        // However many resizes come, the screen is drawn again at most once a frame.
        if (display_ != Display::none) redrawAtNextFrame();
    }
}

void TerminalDevice::suspend() {
    {
        // The shell may have taken the terminal back already, when another process of
        // the job stopped first: giving it back must not stop the program there. (The
        // modes set then are those the shell gave the job, as it sets them itself.)
        const terminal_signals::TerminalCallsGoThrough goThrough;
        restoreTerminal();
    }
    terminal_signals::stopHere();
    if (display_ == Display::full) {
        curses_.resume();
        terminal_signals::setShown(terminal_signals::Shown::fullScreen);
    } else if (display_ == Display::normal) {
        setKeyboardModes();
        terminfo_.showCursor(false);
        terminal_signals::setShown(terminal_signals::Shown::normalScreen);
    }
    if (display_ != Display::none) redrawAtNextFrame();
}

void TerminalDevice::restoreTerminal() {
    if (display_ == Display::full) {
        curses_.leave();
    } else if (display_ == Display::normal) {
        terminfo_.resetAttributes();
        terminfo_.showCursor(true);
        terminfo_.flush();
    }
    terminal_signals::setShown(terminal_signals::Shown::nothing);
    if (haveFoundModes_) tcsetattr(STDIN_FILENO, TCSADRAIN, &foundModes_);
    keyboardModesSet_ = false;
}

void TerminalDevice::setKeyboardModes() {
    if (!haveFoundModes_) return;
    termios modes = foundModes_;
    modes.c_lflag &= ~static_cast<tcflag_t>(ICANON | ECHO);
    modes.c_iflag &= ~static_cast<tcflag_t>(ICRNL | INLCR | IGNCR);
    modes.c_cc[VMIN] = 1;
    modes.c_cc[VTIME] = 0;
    tcsetattr(STDIN_FILENO, TCSADRAIN, &modes);
    keyboardModesSet_ = true;
}

bool TerminalDevice::readKeyboard() {
    char bytes[64];
    std::size_t wanted = keys_.room() < sizeof bytes ? keys_.room() : sizeof bytes;
    if (wanted == 0) return true;
    const ssize_t n = read(STDIN_FILENO, bytes, wanted);
    if (n > 0) {
        keys_.feed(bytes, static_cast<std::size_t>(n));
        // A sequence still coming in is waited for from its latest byte.
        incompleteSince_ = 0;
        return true;
    }
    return n < 0 && (errno == EINTR || errno == EAGAIN);
}

bool TerminalDevice::takeKey(Key& key, Nanoseconds deadline) {
    if (display_ != Display::full && !keyboardModesSet_) setKeyboardModes();
    for (;;) {
        serviceSignals();
        const KeyDecoder::Result result = keys_.next(key);
        if (result == KeyDecoder::Result::key) {
            incompleteSince_ = 0;
            return true;
        }
        const Nanoseconds t = now();
        if (result == KeyDecoder::Result::incomplete) {
            if (incompleteSince_ == 0) incompleteSince_ = t;
            if (t - incompleteSince_ >= escapeWait || keys_.room() == 0) {
                key = keys_.takeIncomplete();
                incompleteSince_ = 0;
                return true;
            }
        }
        if (pending_ && t >= nextFrame_) flush();
        if (deadline != forever && t >= deadline) return false;

        // Sleep until a key or a signal comes, or the deadline, the next frame or the
        // end of an escape sequence's wait is reached.
        Nanoseconds until = deadline;
        auto earliest = [&until](Nanoseconds limit) {
            if (until == forever || limit < until) until = limit;
        };
        if (pending_) earliest(nextFrame_);
        if (result == KeyDecoder::Result::incomplete) earliest(incompleteSince_ + escapeWait);
        timespec timeout{};
        if (until != forever) {
            const Nanoseconds left = until > t ? until - t : 0;
            timeout.tv_sec = static_cast<time_t>(left / 1'000'000'000);
            timeout.tv_nsec = static_cast<long>(left % 1'000'000'000);
        }
        pollfd watched[2] = {{STDIN_FILENO, POLLIN, 0}, {terminal_signals::wakeDescriptor(), POLLIN, 0}};
        if (ppoll(watched, 2, until == forever ? nullptr : &timeout, nullptr) <= 0) continue;
        // A handler notes its signal before it writes the wake-up byte, so the signals
        // taken at the top of the loop include every one that woke this wait.
        if ((watched[1].revents & POLLIN) != 0) terminal_signals::clearWake();
        if ((watched[0].revents & (POLLIN | POLLHUP | POLLERR)) != 0 && !readKeyboard())
            fail("cannot read the keyboard: the terminal has closed");
    }
}

bool TerminalDevice::pollKey(Key& key) {
    serviceSignals();
    const Nanoseconds t = now();
    if (pending_ && (t >= nextFrame_ || !frontValid_)) flush();
    // With no key waiting, this poll lasts until the next frame is shown.
    const Nanoseconds deadline = nextFrame_ > t ? nextFrame_ : t + frame;
    if (takeKey(key, deadline)) return true;
    if (pending_) flush();
    return false;
}

Key TerminalDevice::waitKey() {
    serviceSignals();
    if (pending_) flush();
    Key key;
    takeKey(key, forever);
    return key;
}

ClockTime TerminalDevice::clockTime() {
    timespec t{};
    clock_gettime(CLOCK_REALTIME, &t);
    std::tm local{};
    localtime_r(&t.tv_sec, &local);
    const int second = local.tm_sec < 60 ? local.tm_sec : 59;  // a leap second stays in the day
    const auto seconds = static_cast<std::uint32_t>((local.tm_hour * 60 + local.tm_min) * 60 + second);
    return ClockTime{seconds * 100 + static_cast<std::uint32_t>(t.tv_nsec / 10'000'000)};
}

void TerminalDevice::fail(const char* report) {
    restoreTerminal();
    terminal_signals::uninstall();
    std::fprintf(stderr, "%s: %s\n", program_, report);
    std::fflush(stderr);
    std::exit(1);
}

void TerminalDevice::finish(int row, int column) {
    serviceSignals();
    if (pending_) flush();
    // Giving the terminal back resets the colours and shows the cursor where it is put here.
    if (display_ == Display::normal) terminfo_.moveTo(row - 1, column - 1);
    restoreTerminal();
    display_ = Display::none;
    curses_.end();
    terminal_signals::uninstall();
}

}  // namespace quenlix
