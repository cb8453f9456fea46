/*
 * Turns drawing requests into terminfo strings and gathers them in buffer_, which empties through
 * flush() to standard output or through take() to the caller. Strings are looked up by name at
 * each use, so the terminal must have been set up first. coloured_ and colour_ remember the
 * attributes last sent, so that setColour() can skip what is already in force.
 */
#include "console/terminal/terminfo_output.hpp"

#include <cerrno>
#include <unistd.h>

#define NCURSES_NOMACROS
#include <curses.h>
#include <term.h>

namespace quenlix {

namespace {

// tputs hands its output function only a byte, so emit() leaves the destination buffer here for
// the length of the call.
std::string* target = nullptr;

int appendByte(int ch) {
    *target += static_cast<char>(ch);
    return ch;
}

const char* capability(const char* name) {
    const char* value = tigetstr(name);
    // tigetstr answers -1 for a name that is no string capability and null for an absent one; both
    // become null, which emit() skips.
    return value == reinterpret_cast<const char*>(-1) ? nullptr : value;
}

}  // namespace

int TerminfoOutput::colourCount() {
    const int count = tigetnum("colors");
    return count > 0 ? count : 0;
}

void TerminfoOutput::emit(const char* sequence) {
    if (sequence == nullptr) return;
    target = &buffer_;
    tputs(sequence, 1, appendByte);
    target = nullptr;
}

void TerminfoOutput::clearScreen() {
    resetAttributes();
    emit(capability("clear"));
}

void TerminfoOutput::moveTo(int row, int column) {
    if (const char* cup = capability("cup")) emit(tiparm(cup, row, column));
}

void TerminfoOutput::setColour(TerminalColour colour) {
    if (coloured_ && colour == colour_) return;
    // Bold is ended here by sgr0, which drops the colours too, so they are sent again below.
    if (coloured_ && colour_.bold && !colour.bold) resetAttributes();
    if (colour.coloured) {
        const char* setaf = capability("setaf");
        const char* setab = capability("setab");
        const char* setf = capability("setf");
        const char* setb = capability("setb");
        if (setaf != nullptr && setab != nullptr) {
            emit(tiparm(setab, 0));
            emit(tiparm(setaf, colour.index));
        } else if (setf != nullptr && setb != nullptr) {
            // setf numbers the colours with red and blue swapped against setaf.
            const int ansi = colour.index & 7;
            // Bits 0 and 2 trade places and bit 1 stays: red 1 becomes 4, cyan 6 becomes 3.
            const int swapped = (ansi & 2) | ((ansi & 1) << 2) | ((ansi & 4) >> 2);
            emit(tiparm(setb, 0));
            emit(tiparm(setf, swapped | (colour.index & 8)));
        }
    }
    if (colour.bold && !(coloured_ && colour_.bold)) emit(capability("bold"));
    coloured_ = true;
    colour_ = colour;
}

void TerminfoOutput::resetAttributes() {
    emit(capability("sgr0"));
    coloured_ = false;
}

void TerminfoOutput::showCursor(bool shown) { emit(capability(shown ? "cnorm" : "civis")); }

void TerminfoOutput::leaveAlternateScreen() { emit(capability("rmcup")); }

std::string TerminfoOutput::take() {
    std::string taken;
    taken.swap(buffer_);
    return taken;
}

void TerminfoOutput::flush() {
    std::size_t done = 0;
    while (done < buffer_.size()) {
        const ssize_t n = write(STDOUT_FILENO, buffer_.data() + done, buffer_.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;  // the terminal is gone; nothing more can be shown
        // A write may take only part of the buffer; the loop goes on from there.
        done += static_cast<std::size_t>(n);
    }
    buffer_.clear();
}

}  // namespace quenlix
