#include "console/terminal/key_decoder.hpp"

#include <cstdint>
#include <cstring>

namespace quenlix {

namespace {

constexpr unsigned char escape = 0x1B;
// A parameter is taken up to this value; a larger one names no key all the same.
constexpr int largestParameter = 9999;

// The bytes of a control sequence (ECMA-48 5.4): after CSI, parameter bytes 30-3F and
// intermediate bytes 20-2F, ended by one final byte 40-7E. Any other byte cuts it short.
constexpr bool isFinalByte(unsigned char b) { return b >= 0x40 && b <= 0x7E; }
constexpr bool isInsideByte(unsigned char b) { return b >= 0x20 && b <= 0x3F; }

constexpr Key character(unsigned char ch) { return characterKey(static_cast<char>(ch)); }
// A key that sends a sequence naming no PC key: a zero character alone.
constexpr Key unnamed() { return characterKey(0); }

// Modifiers as xterm numbers them in a sequence's second parameter, less one.
constexpr int shiftBit = 1, altBit = 2, ctrlBit = 4;

// Scan codes of the keys PC BIOSes report with Ctrl and Alt held: plain, Ctrl, Alt.
struct ModifiedCodes {
    std::uint8_t plain, ctrl, alt;
};
constexpr ModifiedCodes home{0x47, 0x77, 0x97}, up{0x48, 0x8D, 0x98}, pageUp{0x49, 0x84, 0x99}, left{0x4B, 0x73, 0x9B},
    centre{0x4C, 0x8F, 0x4C}, right{0x4D, 0x74, 0x9D}, end{0x4F, 0x75, 0x9F}, down{0x50, 0x91, 0xA0},
    pageDown{0x51, 0x76, 0xA1}, insert{0x52, 0x92, 0xA2}, del{0x53, 0x93, 0xA3};

Key navigation(const ModifiedCodes& codes, int modifiers) {
    if (modifiers & ctrlBit) return extendedKey(codes.ctrl);
    if (modifiers & altBit) return extendedKey(codes.alt);
    return extendedKey(codes.plain);
}

// F1 to F12 (number 1 to 12) with their Shift, Ctrl and Alt scan codes.
Key functionKey(int number, int modifiers) {
    if (number >= 1 && number <= 10) {
        const int base = 0x3B + number - 1;
        if (modifiers & ctrlBit) return extendedKey(static_cast<std::uint8_t>(base + 0x23));
        if (modifiers & altBit) return extendedKey(static_cast<std::uint8_t>(base + 0x2D));
        if (modifiers & shiftBit) return extendedKey(static_cast<std::uint8_t>(base + 0x19));
        return extendedKey(static_cast<std::uint8_t>(base));
    }
    const int base = number == 11 ? 0x85 : 0x86;
    if (modifiers & ctrlBit) return extendedKey(static_cast<std::uint8_t>(base + 4));
    if (modifiers & altBit) return extendedKey(static_cast<std::uint8_t>(base + 6));
    if (modifiers & shiftBit) return extendedKey(static_cast<std::uint8_t>(base + 2));
    return extendedKey(static_cast<std::uint8_t>(base));
}

// The key a CSI or SS3 sequence names by its final byte, with numeric parameter p1
// (0 when none) and modifiers; unnamed when it names none.
Key finalKey(unsigned char final, int p1, int modifiers) {
    // Tables of keys, a key a line with every code that names it.
    // clang-format off
    switch (final) {
        case 'A': return navigation(up, modifiers);
        case 'B': return navigation(down, modifiers);
        case 'C': return navigation(right, modifiers);
        case 'D': return navigation(left, modifiers);
        case 'E': return navigation(centre, modifiers);
        case 'F': return navigation(end, modifiers);
        case 'H': return navigation(home, modifiers);
        case 'P': case 'Q': case 'R': case 'S': return functionKey(final - 'P' + 1, modifiers);
        case 'Z': return extendedKey(0x0F);  // Shift-Tab
        case 'M': return character('\r');  // keypad Enter
        case '~': break;
        default: return unnamed();
    }
    switch (p1) {
        case 1: case 7: return navigation(home, modifiers);
        case 2: return navigation(insert, modifiers);
        case 3: return navigation(del, modifiers);
        case 4: case 8: return navigation(end, modifiers);
        case 5: return navigation(pageUp, modifiers);
        case 6: return navigation(pageDown, modifiers);
        case 11: case 12: case 13: case 14: case 15: return functionKey(p1 - 10, modifiers);
        case 17: case 18: case 19: case 20: case 21: return functionKey(p1 - 11, modifiers);
        case 23: case 24: return functionKey(p1 - 12, modifiers);
        default: return unnamed();
    }
    // clang-format on
}

// Escape then a character: Alt held with that key.
Key altKey(unsigned char ch) {
    static constexpr const char* rows[] = {"qwertyuiop[]", "asdfghjkl;'`", "\\zxcvbnm,./"};
    static constexpr std::uint8_t rowStarts[] = {0x10, 0x1E, 0x2B};
    unsigned char lower = ch >= 'A' && ch <= 'Z' ? static_cast<unsigned char>(ch - 'A' + 'a') : ch;
    for (int r = 0; r < 3; ++r)
        for (int i = 0; rows[r][i] != 0; ++i)
            if (static_cast<unsigned char>(rows[r][i]) == lower)
                return extendedKey(static_cast<std::uint8_t>(rowStarts[r] + i));
    if (ch >= '1' && ch <= '9') return extendedKey(static_cast<std::uint8_t>(0x78 + ch - '1'));
    // clang-format off
    switch (ch) {
        case '0': return extendedKey(0x81);
        case '-': return extendedKey(0x82);
        case '=': return extendedKey(0x83);
        case '\r': return extendedKey(0x1C);
        case '\t': return extendedKey(0xA5);
        case 0x7F: case 0x08: return extendedKey(0x0E);
        case escape: return extendedKey(0x01);
        default: return unnamed();
    }
    // clang-format on
}

// A byte that is a key by itself: the terminal's Delete is the PC's Backspace, and
// a zero byte (Ctrl-@) is the PC's Ctrl-2.
Key byteKey(unsigned char ch) {
    if (ch == 0) return extendedKey(0x03);
    if (ch == 0x7F) return character(0x08);
    if (ch >= 0x80) return character('?');
    return character(ch);
}

int utf8Continuations(unsigned char lead) {
    if (lead >= 0xF0 && lead < 0xF8) return 3;
    if (lead >= 0xE0) return lead < 0xF0 ? 2 : 0;
    if (lead >= 0xC0) return 1;
    return 0;
}

}  // namespace

std::size_t KeyDecoder::feed(const char* bytes, std::size_t count) {
    if (count > room()) count = room();
    std::memcpy(bytes_ + end_, bytes, count);
    end_ += count;
    return count;
}

void KeyDecoder::consume(std::size_t count) {
    std::memmove(bytes_, bytes_ + count, end_ - count);
    end_ -= count;
}

KeyDecoder::Result KeyDecoder::next(Key& key) {
    if (skipping_) return skipControlSequence(key);
    if (end_ == 0) return Result::none;
    if (bytes_[0] != escape) return plainKey(key);
    if (end_ == 1) return Result::incomplete;
    switch (bytes_[1]) {
        case escape: return take(character(escape), 1, key);
        case 'O': return ss3Key(key);
        case '[': return end_ > 2 && bytes_[2] == '[' ? linuxConsoleKey(key) : controlSequenceKey(key);
        default: return take(altKey(bytes_[1]), 2, key);
    }
}

KeyDecoder::Result KeyDecoder::take(Key taken, std::size_t length, Key& key) {
    key = taken;
    consume(length);
    return Result::key;
}

KeyDecoder::Result KeyDecoder::plainKey(Key& key) {
    // A UTF-8 character is one key, whole; a byte that cannot continue it begins the next.
    const int continuations = utf8Continuations(bytes_[0]);
    std::size_t length = 1;
    while (length <= static_cast<std::size_t>(continuations)) {
        if (length == end_) return Result::incomplete;
        if ((bytes_[length] & 0xC0) != 0x80) break;
        ++length;
    }
    return take(byteKey(bytes_[0]), length, key);
}

KeyDecoder::Result KeyDecoder::ss3Key(Key& key) {
    if (end_ == 2) return Result::incomplete;
    return take(finalKey(bytes_[2], 0, 0), 3, key);
}

KeyDecoder::Result KeyDecoder::linuxConsoleKey(Key& key) {
    // F1 to F5 of the Linux console: "[[" and a letter.
    if (end_ == 3) return Result::incomplete;
    const unsigned char letter = bytes_[3];
    return take(letter >= 'A' && letter <= 'E' ? functionKey(letter - 'A' + 1, 0) : unnamed(), 4, key);
}

KeyDecoder::Result KeyDecoder::controlSequenceKey(Key& key) {
    int params[2] = {0, 0};
    int param = 0;
    for (std::size_t i = 2; i < end_; ++i) {
        const unsigned char b = bytes_[i];
        if (isFinalByte(b)) {
            const int modifiers = params[1] > 1 ? params[1] - 1 : 0;
            return take(finalKey(b, params[0], modifiers), i + 1, key);
        }
        // Not a sequence a key sends: what came so far is one key, and the byte that cut
        // it short begins the next.
        if (!isInsideByte(b)) return take(unnamed(), i, key);
        if (b >= '0' && b <= '9' && param < 2 && params[param] <= largestParameter)
            params[param] = params[param] * 10 + (b - '0');
        if (b == ';') ++param;
    }
    if (end_ < capacity) return Result::incomplete;
    // Longer than the buffer: no key sends it, and the rest up to its end is dropped.
    skipping_ = true;
    consume(end_);
    return Result::incomplete;
}

KeyDecoder::Result KeyDecoder::skipControlSequence(Key& key) {
    for (std::size_t i = 0; i < end_; ++i) {
        const unsigned char b = bytes_[i];
        if (isInsideByte(b)) continue;
        skipping_ = false;
        return take(unnamed(), isFinalByte(b) ? i + 1 : i, key);
    }
    consume(end_);
    return Result::incomplete;
}

Key KeyDecoder::takeIncomplete() {
    Key key = unnamed();
    skipping_ = false;
    if (end_ == 0) return key;
    if (bytes_[0] != escape)
        key = character('?');
    else if (end_ == 1)
        key = character(escape);
    else if (end_ == 2)
        key = altKey(bytes_[1]);
    consume(end_);
    return key;
}

}  // namespace quenlix
