/*
 * Looks up the terminal's control strings in terminfo and sends them, expanded with their
 * parameters, through a fixed buffer to a descriptor. A string sent goes from emit through tputs,
 * which hands each byte to receive and so to put; bytes leave in flush, called by the owner or by
 * put when the buffer is full. The strings belong to the current terminfo entry, which must be
 * loaded before fromTerminfo and kept until the last use of them.
 */
#include "console/terminal/terminal_output.hpp"

#include <cerrno>
#include <cstring>
#include <poll.h>
#include <unistd.h>

// Last: term.h defines a macro for each capability's name.
#include <term.h>

namespace quenlix {

namespace {

// tigetstr returns null for a string the terminal lacks and -1 for a name that is no string; both
// become null, which emit and cost skip.
const char* stringCapability(const char* name) {
    const char* value = tigetstr(name);
    return value == reinterpret_cast<const char*>(-1) ? nullptr : value;
}

// Where tputs sends the bytes it makes.
TerminalOutput* receiving = nullptr;

// tputs takes a plain function with no context argument, so the output it serves is passed in
// receiving.
int receive(int ch) {
    receiving->put(static_cast<char>(ch));
    return ch;
}

const char* expanded(const char* capability, int p1, int p2) {
    // tiparm takes the parameters the string names and ignores the rest; a string
    // without any is sent as it is.
    return std::strchr(capability, '%') == nullptr ? capability : tiparm(capability, p1, p2);
}

}  // namespace

TerminalCapabilities TerminalCapabilities::fromTerminfo() {
    TerminalCapabilities c;
    c.cursorAddress = stringCapability("cup");
    c.columnAddress = stringCapability("hpa");
    c.rowAddress = stringCapability("vpa");
    c.cursorHome = stringCapability("home");
    c.carriageReturn = stringCapability("cr");
    c.cursorRight = stringCapability("cuf1");
    c.cursorLeft = stringCapability("cub1");
    c.cursorUp = stringCapability("cuu1");
    c.cursorDown = stringCapability("cud1");
    c.cursorRightBy = stringCapability("cuf");
    c.cursorLeftBy = stringCapability("cub");
    c.cursorUpBy = stringCapability("cuu");
    c.cursorDownBy = stringCapability("cud");
    c.clearScreen = stringCapability("clear");
    c.clearToScreenEnd = stringCapability("ed");
    c.clearToLineEnd = stringCapability("el");
    c.enterFullScreen = stringCapability("smcup");
    c.leaveFullScreen = stringCapability("rmcup");
    c.hideCursor = stringCapability("civis");
    c.showCursor = stringCapability("cnorm");
    c.resetAttributes = stringCapability("sgr0");
    c.bold = stringCapability("bold");
    c.foreground = stringCapability("setaf");
    c.background = stringCapability("setab");
    c.oldForeground = stringCapability("setf");
    c.oldBackground = stringCapability("setb");
    c.autoMarginsOff = stringCapability("rmam");
    c.autoMarginsOn = stringCapability("smam");
    c.autoMargins = tigetflag("am") > 0;
    c.wrapsLate = tigetflag("xenl") > 0;
    c.erasesInBackground = tigetflag("bce") > 0;
    // A missing number comes back negative, and counts as no colours.
    const int colours = tigetnum("colors");
    c.colours = colours > 0 ? colours : 0;
    return c;
}

void releaseTerminfo() {
    if (cur_term != nullptr) del_curterm(cur_term);
}

// Flushing empties the buffer even when writing fails, so the index stays in range. On descriptor
// -1 a flush drops the bytes, so text collected there to be read back must fit in capacity.
void TerminalOutput::put(char ch) {
    if (size_ == capacity) flush();
    bytes_[size_++] = ch;
}

void TerminalOutput::emit(const char* capability, int p1, int p2) {
    if (capability == nullptr) return;
    const char* bytes = expanded(capability, p1, p2);
    if (bytes == nullptr) return;
    receiving = this;
    tputs(bytes, 1, receive);
    receiving = nullptr;
}

// A missing string costs 0 here, so the caller must tell it from a cheap one.
std::size_t TerminalOutput::cost(const char* capability, int p1, int p2) {
    if (capability == nullptr) return 0;
    const char* bytes = expanded(capability, p1, p2);
    std::size_t count = 0;
    for (const char* b = bytes; b != nullptr && *b != 0; ++b) {
        // Padding, $<milliseconds>, is no byte where the terminal paces itself (xon).
        if (b[0] == '$' && b[1] == '<') {
            const char* end = b + 2;
            while (*end != 0 && *end != '>') ++end;
            // For "ab$<5>c" the count is 3: b lands on '>' and the loop steps past it. An unclosed
            // "$<" is counted as ordinary bytes.
            if (*end == '>') {
                b = end;
                continue;
            }
        }
        ++count;
    }
    return count;
}

void TerminalOutput::flush() {
    std::size_t done = 0;
    while (done < size_) {
        const ssize_t n = write(fd_, bytes_ + done, size_ - done);
        if (n > 0) {
            // After 60 of 100 bytes, the next write sends the 40 from offset 60.
            done += static_cast<std::size_t>(n);
            continue;
        }
        if (n < 0 && errno == EINTR) continue;
        // A non-blocking descriptor is full: wait, without limit, until it takes more.
        if (n < 0 && errno == EAGAIN) {
            pollfd writable{fd_, POLLOUT, 0};
            poll(&writable, 1, -1);
            continue;
        }
        break;  // the terminal has gone: nothing more can be shown
    }
    size_ = 0;
}

}  // namespace quenlix
