#pragma once
// Command-line words and hexadecimal numbers for the DOS test helpers.
#include <cstdint>

#include "console/text.hpp"
#include "dos/dos_services.hpp"

namespace quenlix::dos {

// Takes the next space-separated word from rest into out as a zero-terminated text;
// false when none is left or it does not fit.
inline bool nextWord(Text& rest, char* out, int capacity) {
    std::uint16_t i = 0;
    while (i < rest.length && rest[i] == ' ') ++i;
    int n = 0;
    while (i < rest.length && rest[i] != ' ' && rest[i] != '\r') {
        if (n + 1 >= capacity) return false;
        out[n++] = rest[i++];
    }
    out[n] = 0;
    rest = Text(rest.chars + i, static_cast<std::uint16_t>(rest.length - i));
    return n > 0;
}

// The value of one hexadecimal digit, or -1.
inline int hexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    return -1;
}

// Parses one to four hexadecimal digits; false for anything else.
inline bool parseHex16(const char* text, std::uint16_t& value) {
    value = 0;
    int n = 0;
    for (; text[n] != 0; ++n) {
        const int d = hexDigit(text[n]);
        if (d < 0 || n == 4) return false;
        value = static_cast<std::uint16_t>(value << 4 | d);
    }
    return n > 0;
}

// Writes the line and ends the helper with exit status 1.
[[noreturn]] inline void usageError(Text line) {
    writeError(line);
    writeError("\r\n");
    exitProgram(1);
}

}  // namespace quenlix::dos
