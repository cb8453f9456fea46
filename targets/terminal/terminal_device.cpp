#include "terminal/terminal_device.hpp"

#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <langinfo.h>
#include <locale.h>
#include <string>
#include <unistd.h>

#include "console/palette.hpp"
#include "terminal/terminal_signals.hpp"
#include "terminal/terminal_size.hpp"

namespace quenlix {

namespace {

// Whether the user's locale sends and shows UTF-8, read without changing the program's.
bool localeIsUtf8() {
    if (locale_t locale = newlocale(LC_CTYPE_MASK, "", nullptr)) {
        const bool utf8 = std::strcmp(nl_langinfo_l(CODESET, locale), "UTF-8") == 0;
        freelocale(locale);
        return utf8;
    }
    // A locale the system does not have: its name says, as a terminal would take it.
    for (const char* name : {"LC_ALL", "LC_CTYPE", "LANG"}) {
        const char* value = std::getenv(name);
        if (value == nullptr || *value == 0) continue;
        std::string lower;
        for (const char* c = value; *c != 0; ++c)
            lower += static_cast<char>(std::tolower(static_cast<unsigned char>(*c)));
        return lower.find("utf-8") != std::string::npos || lower.find("utf8") != std::string::npos;
    }
    return false;
}

// What the output modes of the terminal on standard output do to line ends.
LineEnds outputLineEnds() {
    termios found{};
    if (tcgetattr(STDOUT_FILENO, &found) != 0) return LineEnds{};
    const termios* modes = &found;
    const bool processed = (modes->c_oflag & OPOST) != 0;
    return LineEnds{true, processed && (modes->c_oflag & ONLCR) != 0, !(processed && (modes->c_oflag & OCRNL) != 0)};
}

// The output speed of the terminal on standard output in bits a second; 0 where it is not
// known or is 38400 and more (fast enough for any frame rate).
long outputBaud() {
    termios modes{};
    if (tcgetattr(STDOUT_FILENO, &modes) != 0) return 0;
    static constexpr struct {
        speed_t speed;
        long baud;
    } speeds[] = {{B50, 50},     {B75, 75},     {B110, 110},   {B134, 134},    {B150, 150},
                  {B200, 200},   {B300, 300},   {B600, 600},   {B1200, 1200},  {B1800, 1800},
                  {B2400, 2400}, {B4800, 4800}, {B9600, 9600}, {B19200, 19200}};
    const speed_t speed = cfgetospeed(&modes);
    for (const auto& s : speeds)
        if (s.speed == speed) return s.baud;
    return 0;
}

// The bytes that give the terminal back from a screen as the device draws it.
void leaveBytes(const TerminalCapabilities& c, bool fullScreen, TerminalOutput& out) {
    if (fullScreen) out.emit(c.leaveFullScreen);
    out.emit(c.resetAttributes);
    out.emit(c.showCursor);
}

}  // namespace

TerminalDevice::TerminalDevice(const char* program, int keyboard)
    : program_(program),
      keyboardFd_(keyboard),
      capabilities_(TerminalCapabilities::fromTerminfo()),
      scheme_(ScreenPainter::usableScheme(
          capabilities_, colourScheme(capabilities_.colours, capabilities_.directColours, std::getenv("NO_COLOR")))),
      haveFoundModes_(tcgetattr(keyboard, &foundModes_) == 0),
      out_(STDOUT_FILENO),
      painter_(capabilities_, scheme_, outputLineEnds(), out_),
      keys_(localeIsUtf8(), escapeWaitFrom(std::getenv("ESCDELAY"))) {
    // What an ending signal writes, after a CAN that ends any sequence a cut write left
    // open: the same strings the device gives the terminal back with.
    TerminalOutput leave(-1);
    leaveBytes(capabilities_, false, leave);
    const std::string leaveNormal(leave.data(), leave.size());
    leave.clear();
    leaveBytes(capabilities_, true, leave);
    const std::string leaveFull(leave.data(), leave.size());
    if (!terminal_signals::install(keyboard, haveFoundModes_ ? &foundModes_ : nullptr, leaveFull.c_str(),
                                   leaveNormal.c_str()))
        fail("cannot watch for signals: no pipe can be made");
    keyboard_ = KeyboardReader(keyboard, terminal_signals::wakeDescriptor());
    const TerminalSize size = currentTerminalSize();
    painter_.setSize(size.rowCount, size.columnCount);
    pacer_.setLineSpeed(outputBaud());
}

TerminalDevice::~TerminalDevice() {
    if (display_ != Display::none || terminalTaken_) giveTerminalBack();
    terminal_signals::uninstall();
    releaseTerminfo();
}

void TerminalDevice::setMode(int mode) {
    serviceSignals();
    const Display wanted = mode == graphicsMode ? Display::full : Display::normal;
    if (display_ != wanted) {
        if (display_ == Display::full) out_.emit(capabilities_.leaveFullScreen);
        display_ = wanted;
        terminalTaken_ = false;
        takeTerminal();
    }
    // The Console blanks the model next; every cell is sent on a cleared screen with the
    // first frame that has something on it: the first key poll's, or one frame from now.
    repaintDue_ = true;
    modeFrameHeld_ = true;
    pacer_.holdFrom(monotonicNow());
}

void TerminalDevice::takeTerminal() {
    setKeyboardModes();
    if (display_ == Display::full) out_.emit(capabilities_.enterFullScreen);
    out_.emit(capabilities_.hideCursor);
    terminal_signals::setShown(display_ == Display::full ? terminal_signals::Shown::fullScreen
                                                         : terminal_signals::Shown::normalScreen);
    terminalTaken_ = true;
}

void TerminalDevice::giveTerminalBack() {
    if (display_ != Display::none) {
        // Without a screen of its own, the full screen stays: the shell goes on below it.
        if (display_ == Display::full && capabilities_.leaveFullScreen == nullptr)
            painter_.moveTo(painter_.shownRows() - 1, 0);
        leaveBytes(capabilities_, display_ == Display::full, out_);
    }
    out_.flush();
    terminal_signals::setShown(terminal_signals::Shown::nothing);
    if (haveFoundModes_) tcsetattr(keyboardFd_, TCSADRAIN, &foundModes_);
    terminalTaken_ = false;
    painter_.forget();
}

void TerminalDevice::setKeyboardModes() {
    if (!haveFoundModes_) return;
    termios modes = foundModes_;
    modes.c_lflag &= ~static_cast<tcflag_t>(ICANON | ECHO);
    modes.c_iflag &= ~static_cast<tcflag_t>(ICRNL | INLCR | IGNCR);
    modes.c_cc[VMIN] = 1;
    modes.c_cc[VTIME] = 0;
    tcsetattr(keyboardFd_, TCSADRAIN, &modes);
}

void TerminalDevice::present(const Screen& screen, const ScreenChanges& changes) {
    screen_ = &screen;
    pending_.add(changes);
    serviceSignals();
    pacer_.changed();
    if (pacer_.due(monotonicNow())) showFrame();
}

void TerminalDevice::showFrame() {
    const Nanoseconds now = monotonicNow();
    modeFrameHeld_ = false;
    if (screen_ == nullptr || display_ == Display::none) {
        pacer_.shown(now, 0);
        return;
    }
    if (repaintDue_) {
        repaintDue_ = false;
        // A size the system does not know leaves the last one known.
        const TerminalSize size = currentTerminalSize();
        if (size.rowCount > 0 && size.columnCount > 0) painter_.setSize(size.rowCount, size.columnCount);
        painter_.clear(display_ == Display::full);
        painter_.paintAll(screen_->cells);
    } else {
        painter_.paint(screen_->cells, pending_);
    }
    pending_.shown();
    pacer_.shown(now, out_.size());
    out_.flush();
}

void TerminalDevice::repaintAtNextFrame() {
    repaintDue_ = true;
    pacer_.changed();
    if (pacer_.due(monotonicNow())) showFrame();
}

void TerminalDevice::serviceSignals() {
    const terminal_signals::Noted noted = terminal_signals::takeNoted();
    if (noted.stop) {
        suspend();
    } else if (noted.continued || noted.resized) {
        // Stopped and continued from outside, the terminal's modes may have changed too.
        if (noted.continued && terminalTaken_) {
            setKeyboardModes();
            out_.emit(capabilities_.hideCursor);
        }
        if (noted.continued) pacer_.setLineSpeed(outputBaud());  // and its speed
        // However many resizes come, the screen is drawn again at most once a frame.
        if (display_ != Display::none) repaintAtNextFrame();
    }
}

void TerminalDevice::suspend() {
    {
        // The shell may have taken the terminal back already, when another process of
        // the job stopped first: giving it back must not stop the program there. (The
        // modes set then are those the shell gave the job, as it sets them itself.)
        const terminal_signals::TerminalCallsGoThrough goThrough;
        giveTerminalBack();
    }
    terminal_signals::stopHere();
    pacer_.setLineSpeed(outputBaud());  // stty may have set another while stopped
    if (display_ == Display::none) return;
    takeTerminal();
    repaintAtNextFrame();
}

bool TerminalDevice::takeKey(Key& key, Nanoseconds deadline) {
    if (!terminalTaken_) takeTerminal();
    for (;;) {
        serviceSignals();
        const Nanoseconds now = monotonicNow();
        Nanoseconds sequenceDue = never;
        if (keys_.take(key, now, sequenceDue)) {
            // What the key brings on (a report's clearing, the next report) is one frame,
            // shown at the next key wait or a frame from now, never half done at once.
            pacer_.holdFrom(now);
            return true;
        }
        if (pacer_.due(now)) showFrame();
        if (now >= deadline) return false;

        // Sleep until a key or a signal comes, or the deadline, the next frame or the end
        // of a started sequence's wait.
        Nanoseconds until = deadline < sequenceDue ? deadline : sequenceDue;
        if (pacer_.waiting() && pacer_.nextFrame() < until) until = pacer_.nextFrame();
        char byte = 0;
        bool woken = false;
        const KeyboardReader::Waited waited = keyboard_.wait(until == never ? never : until - now, byte, woken);
        // A handler notes its signal before it writes the wake-up byte, so the signals
        // taken at the top of the loop include every one that woke this wait.
        if (woken) terminal_signals::clearWake();
        switch (waited) {
            case KeyboardReader::Waited::byte: keys_.feed(&byte, 1, monotonicNow()); break;
            case KeyboardReader::Waited::nothing: break;
            case KeyboardReader::Waited::closed: fail("cannot read the keyboard: the terminal has closed");
            case KeyboardReader::Waited::failed: {
                char report[160];
                std::snprintf(report, sizeof report, "cannot read the keyboard: waiting for it failed: %s",
                              std::strerror(keyboard_.error()));
                fail(report);
            }
        }
    }
}

bool TerminalDevice::pollKey(Key& key) {
    serviceSignals();
    const Nanoseconds now = monotonicNow();
    if (pacer_.waiting() && (pacer_.due(now) || modeFrameHeld_)) showFrame();
    // With no key waiting, this poll lasts until the next frame is shown.
    const Nanoseconds deadline = pacer_.nextFrame() > now ? pacer_.nextFrame() : now + FramePacer::frameTime;
    if (takeKey(key, deadline)) return true;
    if (pacer_.waiting()) showFrame();
    return false;
}

Key TerminalDevice::waitKey() {
    serviceSignals();
    if (pacer_.waiting()) showFrame();
    Key key;
    takeKey(key, never);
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
    giveTerminalBack();
    display_ = Display::none;
    terminal_signals::uninstall();
    releaseTerminfo();
    std::fprintf(stderr, "%s: %s\n", program_, report);
    std::fflush(stderr);
    std::exit(1);
}

void TerminalDevice::finish(int row, int column) {
    serviceSignals();
    if (pacer_.waiting()) showFrame();
    // Giving the terminal back resets the colours and shows the cursor where it is put here.
    if (display_ == Display::normal) {
        const int r = row - 1 < painter_.shownRows() ? row - 1 : painter_.shownRows() - 1;
        const int c = column - 1 < painter_.shownColumns() ? column - 1 : painter_.shownColumns() - 1;
        painter_.moveTo(r, c);
    }
    giveTerminalBack();
    display_ = Display::none;
    terminal_signals::uninstall();
}

}  // namespace quenlix
