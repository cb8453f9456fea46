/*
 * Prints one-line messages on standard error, with characters that could disturb the terminal or
 * split the line shown as escapes. The print functions join their parts and hand the whole to
 * printLine, which passes it through visible and only then adds the line end, so that this one
 * stays a real line end. visible goes through the bytes from left to right and asks utf8Character
 * about those from 80 up.
 */
#include "terminal/report.hpp"

#include <cstdio>

namespace quenlix {

namespace {

// digits is the least width, filled with zeros: 7 with two digits gives \x07.
void appendHex(std::string& out, const char* prefix, unsigned value, int digits) {
    char text[16];
    std::snprintf(text, sizeof text, "%s%0*X", prefix, digits, value);
    out += text;
}

// The length of the valid UTF-8 character at the start of bytes and its code point, or
// 0: no overlong form, no surrogate, nothing above U+10FFFF.
std::size_t utf8Character(std::string_view bytes, char32_t& codePoint) {
    const auto lead = static_cast<unsigned char>(bytes[0]);
    std::size_t length = 0;
    unsigned char low = 0x80, high = 0xBF;  // the bounds of the second byte
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
        codePoint = lead & 0x1F;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        codePoint = lead & 0x0F;
        // After E0, a second byte below A0 would spell a code point under 800, which two bytes can
        // hold; after ED, one above 9F would spell a surrogate.
        if (lead == 0xE0) low = 0xA0;
        if (lead == 0xED) high = 0x9F;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        codePoint = lead & 0x07;
        if (lead == 0xF0) low = 0x90;
        if (lead == 0xF4) high = 0x8F;
    } else {
        return 0;
    }
    if (bytes.size() < length) return 0;
    for (std::size_t i = 1; i < length; ++i) {
        const auto b = static_cast<unsigned char>(bytes[i]);
        if (b < (i == 1 ? low : 0x80) || b > (i == 1 ? high : 0xBF)) return 0;
        // Each further byte adds six bits: E2 80 8E gives 2, then 80, then 200E.
        codePoint = codePoint << 6 | (b & 0x3F);
    }
    return length;
}

// Characters a terminal takes as controls, or that break or reorder the line.
bool hiddenCharacter(char32_t c) {
    return c <= 0x9F || c == 0x061C || c == 0x200E || c == 0x200F || (c >= 0x2028 && c <= 0x202E) ||
           (c >= 0x2066 && c <= 0x2069);
}

void printLine(const std::string& line) {
    const std::string shown = visible(line) + "\n";
    std::fputs(shown.c_str(), stderr);
    std::fflush(stderr);
}

}  // namespace

std::string visible(std::string_view text) {
    std::string out;
    std::size_t i = 0;
    while (i < text.size()) {
        const auto b = static_cast<unsigned char>(text[i]);
        if (b >= 0x20 && b < 0x7F) {
            if (b == '\\') out += '\\';
            out += static_cast<char>(b);
            ++i;
            continue;
        }
        char32_t codePoint = 0;
        const std::size_t length = b >= 0x80 ? utf8Character(text.substr(i), codePoint) : 0;
        if (length == 0) {
            switch (b) {
                case '\t': out += "\\t"; break;
                case '\n': out += "\\n"; break;
                case '\r': out += "\\r"; break;
                default: appendHex(out, "\\x", b, 2); break;
            }
            // Only the one byte is passed over, so the text after a broken character is still
            // read: E2 41 shows as \xE2A.
            ++i;
            continue;
        }
        if (hiddenCharacter(codePoint))
            appendHex(out, "\\u", static_cast<unsigned>(codePoint), 4);
        else
            out.append(text.substr(i, length));
        i += length;
    }
    return out;
}

void printReport(const char* program, const Report& report) {
    printLine(std::string(program) + ": " + report.what + ": " + report.why);
}

void printNotice(const char* program, const std::string& notice) { printLine(std::string(program) + ": " + notice); }

void printUsageError(const char* program, const std::string& problem) {
    printLine(std::string(program) + ": " + problem + " (see " + program + " --help)");
}

}  // namespace quenlix
