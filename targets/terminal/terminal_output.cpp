#include "terminal/terminal_output.hpp"

#include <cerrno>
#include <climits>
#include <cstring>
#include <poll.h>
#include <unistd.h>

#include "console/palette.hpp"
#include "terminal/terminal_palette.hpp"

// Last: term.h defines a macro for each capability's name.
#include <term.h>

namespace quenlix {

namespace {

const char* stringCapability(const char* name) {
    const char* value = tigetstr(name);
    return value == reinterpret_cast<const char*>(-1) ? nullptr : value;
}

// Where tputs sends the bytes of eraseToLineEndBytes.
std::string* capabilityBytes = nullptr;
int keepByte(int byte) {
    capabilityBytes->push_back(static_cast<char>(byte));
    return byte;
}

// Where tputs sends the bytes it makes.
TerminalOutput* receiving = nullptr;

int receive(int ch) {
    receiving->put(static_cast<char>(ch));
    return ch;
}

const char* expanded(const char* capability, int p1, int p2) {
    // tiparm takes the parameters the string names and ignores the rest; a string
    // without any is sent as it is.
    return std::strchr(capability, '%') == nullptr ? capability : tiparm(capability, p1, p2);
}

// Whether capability, given number, sends the colour that number packs under layout and
// not a palette index: its expansion ends in the colour's three components. (The entries
// take the smallest numbers as indexes: below 8, 16 or 256.)
bool sendsPacked(const char* capability, std::uint32_t number, RgbLayout layout) {
    const char* bytes = tiparm(capability, static_cast<int>(number));
    if (bytes == nullptr) return false;
    long last[3] = {-1, -1, -1};
    for (const char* b = bytes; *b != 0; ++b) {
        if (*b < '0' || *b > '9') continue;
        long value = 0;
        for (; *b >= '0' && *b <= '9'; ++b) value = value < INT_MAX ? value * 10 + (*b - '0') : value;
        last[0] = last[1], last[1] = last[2], last[2] = value;
        if (*b == 0) break;
    }
    const long blue = static_cast<long>(number & ((1u << layout.blue) - 1));
    const long green = static_cast<long>((number >> layout.blue) & ((1u << layout.green) - 1));
    const long red = static_cast<long>(number >> (layout.blue + layout.green));
    return last[0] == red && last[1] == green && last[2] == blue;
}

// The number setaf and setab take for each PC colour on a direct-colour terminal; false
// where some PC colour cannot be sent as a colour of its own.
bool directNumbersOf(const char* foreground, const char* background, RgbLayout layout, std::uint32_t (&numbers)[16]) {
    if (foreground == nullptr || background == nullptr) return false;
    auto packed = [&](std::uint32_t number) {
        return sendsPacked(foreground, number, layout) && sendsPacked(background, number, layout);
    };
    for (int pc = 0; pc < colourCount; ++pc) {
        std::uint32_t number = packedColour(pcRgb[pc], layout);
        // Black and blue, with neither red nor green, may fall among the indexes: one step
        // of green more is the nearest colour sent as one.
        if (!packed(number) && (pcRgb[pc] & 0xFFFF00) == 0) number += 1u << layout.blue;
        if (!packed(number)) return false;
        numbers[pc] = number;
    }
    return true;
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
    const int colours = tigetnum("colors");
    c.colours = colours > 0 ? colours : 0;
    // RGB may be a flag, a number of bits for each colour, or their three numbers as text.
    RgbLayout layout;
    if (rgbLayout(tigetflag("RGB") > 0, tigetnum("RGB"), stringCapability("RGB"), c.colours, layout))
        c.directColours = directNumbersOf(c.foreground, c.background, layout, c.directNumbers);
    return c;
}

TerminfoSetup setUpTerminfo(int fd) {
    int status = 0;
    if (setupterm(nullptr, fd, &status) != 0) {
        if (status == -1) return TerminfoSetup::noDatabase;
        if (status == 1) return TerminfoSetup::hardcopy;
        return TerminfoSetup::unknownType;
    }
    return stringCapability("cup") == nullptr ? TerminfoSetup::cannotPlaceCursor : TerminfoSetup::ready;
}

std::string eraseToLineEndBytes() {
    std::string bytes;
    const char* erase = stringCapability("el");
    if (erase == nullptr) return bytes;
    capabilityBytes = &bytes;
    tputs(erase, 1, keepByte);
    capabilityBytes = nullptr;
    return bytes;
}

void releaseTerminfo() {
    if (cur_term != nullptr) del_curterm(cur_term);
}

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

std::size_t TerminalOutput::cost(const char* capability, int p1, int p2) {
    if (capability == nullptr) return 0;
    const char* bytes = expanded(capability, p1, p2);
    std::size_t count = 0;
    for (const char* b = bytes; b != nullptr && *b != 0; ++b) {
        // Padding, $<milliseconds>, is no byte where the terminal paces itself (xon).
        if (b[0] == '$' && b[1] == '<') {
            const char* end = b + 2;
            while (*end != 0 && *end != '>') ++end;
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
            done += static_cast<std::size_t>(n);
            continue;
        }
        if (n < 0 && errno == EINTR) continue;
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
