#include "terminal/key_decoder.hpp"

#include <cstdint>
#include <cstring>

namespace quenlix {

namespace {

constexpr unsigned char escape = 0x1B, bell = 0x07, cancel = 0x18, substitute = 0x1A;
// UTF-8's first byte of the C1 controls (U+0080 to U+009F), and two of those controls:
// the 8-bit forms of Escape [ and of the string terminator Escape backslash.
constexpr unsigned char c1Lead = 0xC2, stringTerminator = 0x9C;
// Where a control string goes on past the bytes fed so far.
constexpr std::size_t goesOn = SIZE_MAX;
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
    centre{0x4C, 0x8F, 0x4C}, right{0x4D, 0x74, 0x9D}, endKey{0x4F, 0x75, 0x9F}, down{0x50, 0x91, 0xA0},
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

// The key a control sequence or single shift names by its final byte, with numeric
// parameter p1 (0 when none) and modifiers; unnamed when it names none.
Key finalKey(unsigned char final, int p1, int modifiers, bool singleShift) {
    // Tables of keys, a key a line with every code that names it.
    // clang-format off
    switch (final) {
        case 'A': return navigation(up, modifiers);
        case 'B': return navigation(down, modifiers);
        case 'C': return navigation(right, modifiers);
        case 'D': return navigation(left, modifiers);
        case 'E': return navigation(centre, modifiers);
        case 'F': return navigation(endKey, modifiers);
        case 'H': return navigation(home, modifiers);
        case 'P': case 'Q': case 'R': case 'S': return functionKey(final - 'P' + 1, modifiers);
        case 'Z': return extendedKey(0x0F);  // Shift-Tab
        case 'M': return singleShift ? character('\r') : unnamed();  // keypad Enter
        case '~': break;
        default: return unnamed();
    }
    switch (p1) {
        case 1: case 7: return navigation(home, modifiers);
        case 2: return navigation(insert, modifiers);
        case 3: return navigation(del, modifiers);
        case 4: case 8: return navigation(endKey, modifiers);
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

// Digits and separators of up to two numeric parameters, as a sequence's bytes come.
struct Parameters {
    int values[2] = {0, 0};
    int count = 0;  // separators seen

    void add(unsigned char b) {
        if (b >= '0' && b <= '9' && count < 2 && values[count] <= largestParameter)
            values[count] = values[count] * 10 + (b - '0');
        if (b == ';') ++count;
    }
    // Modifiers from a parameter as xterm numbers them: 1 plus the modifier bits.
    static int modifiers(int parameter) { return parameter > 1 ? parameter - 1 : 0; }
};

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

KeyDecoder::Result KeyDecoder::take(Key taken, std::size_t length, Key& key) {
    key = taken;
    consume(length);
    return Result::key;
}

KeyDecoder::Opening KeyDecoder::openingAt(std::size_t at) const {
    // A C1 control (80-9F) opens a sequence by itself; its 7-bit form is Escape and the
    // control less 40, its UTF-8 form C2 and the control.
    auto of = [](unsigned char c1, std::size_t length) {
        switch (c1) {
            case 0x9B: return Opening{Kind::controlSequence, length};
            case 0x8F: return Opening{Kind::singleShift, length};
            case 0x90:
            case 0x98:
            case 0x9D:
            case 0x9E:
            case 0x9F: return Opening{Kind::controlString, length};
            default: return Opening{};
        }
    };
    const unsigned char first = bytes_[at];
    if (first == escape || (utf8_ && first == c1Lead)) {
        if (at + 1 == end_) return Opening{Kind::none, 0, true};
        const unsigned char second = bytes_[at + 1];
        if (first == escape) return second >= 0x40 && second <= 0x5F ? of(second + 0x40, 2) : Opening{};
        return second >= 0x80 && second <= 0x9F ? of(second, 2) : Opening{};
    }
    if (!utf8_ && first >= 0x80 && first <= 0x9F) return of(first, 1);
    return Opening{};
}

std::size_t KeyDecoder::characterEnd(std::size_t at, bool& incomplete) const {
    if (!utf8_) return at + 1;
    // A UTF-8 character is one, whole; a byte that cannot continue it begins the next.
    const std::size_t last = at + static_cast<std::size_t>(utf8Continuations(bytes_[at]));
    std::size_t end = at + 1;
    while (end <= last) {
        if (end == end_) {
            incomplete = true;
            return end;
        }
        if ((bytes_[end] & 0xC0) != 0x80) break;
        ++end;
    }
    return end;
}

KeyDecoder::Result KeyDecoder::next(Key& key) {
    if (skipping_ != Kind::none) return skipRest(key);
    if (end_ == 0) return Result::none;
    const Opening opening = openingAt(0);
    if (opening.incomplete) return Result::incomplete;
    switch (opening.kind) {
        case Kind::controlSequence: return controlSequenceKey(0, opening.length, 0, key);
        case Kind::singleShift: return singleShiftKey(0, opening.length, 0, key);
        case Kind::controlString: return controlStringKey(opening.length, key);
        case Kind::none: break;
    }
    return bytes_[0] == escape ? escapeKey(key) : plainKey(key);
}

KeyDecoder::Result KeyDecoder::plainKey(Key& key) {
    bool incomplete = false;
    const std::size_t length = characterEnd(0, incomplete);
    if (incomplete) return Result::incomplete;
    return take(byteKey(bytes_[0]), length, key);
}

KeyDecoder::Result KeyDecoder::escapeKey(Key& key) {
    const unsigned char second = bytes_[1];
    if (second == escape) {
        // Escape before a key's own sequence is Alt held with that key (Meta, as urxvt sends it).
        const Opening inner = openingAt(1);
        if (inner.incomplete) return Result::incomplete;
        if (inner.kind == Kind::controlSequence) return controlSequenceKey(1, inner.length, altBit, key);
        if (inner.kind == Kind::singleShift) return singleShiftKey(1, inner.length, altBit, key);
        return take(character(escape), 1, key);
    }
    if (second >= 0x80) {
        // Alt with a character beyond ASCII, which no PC key gives.
        bool incomplete = false;
        const std::size_t length = characterEnd(1, incomplete);
        if (incomplete) return Result::incomplete;
        return take(unnamed(), length, key);
    }
    return take(altKey(second), 2, key);
}

KeyDecoder::Result KeyDecoder::controlSequenceKey(std::size_t at, std::size_t openingLength, int modifiers, Key& key) {
    const std::size_t start = at + openingLength;
    if (start == end_) return Result::incomplete;
    if (bytes_[start] == '[') {
        // F1 to F5 of the Linux console: "[[" and a letter.
        if (start + 1 == end_) return Result::incomplete;
        const unsigned char letter = bytes_[start + 1];
        return take(letter >= 'A' && letter <= 'E' ? functionKey(letter - 'A' + 1, modifiers) : unnamed(), start + 2,
                    key);
    }
    if (bytes_[start] == 'M') {
        // A mouse report in the X10 form: M straight away, then a character each for the
        // button, the column and the row.
        std::size_t end = start + 1;
        for (int n = 0; n < 3; ++n) {
            if (end == end_) return Result::incomplete;
            bool incomplete = false;
            end = characterEnd(end, incomplete);
            if (incomplete) return Result::incomplete;
        }
        return take(unnamed(), end, key);
    }
    Parameters parameters;
    for (std::size_t i = start; i < end_; ++i) {
        const unsigned char b = bytes_[i];
        if (isFinalByte(b))
            return take(
                finalKey(b, parameters.values[0], Parameters::modifiers(parameters.values[1]) | modifiers, false),
                i + 1, key);
        // Not a sequence a key sends: what came so far is one key, and the byte that cut
        // it short begins the next.
        if (!isInsideByte(b)) return take(unnamed(), i, key);
        parameters.add(b);
    }
    if (end_ < capacity) return Result::incomplete;
    // Longer than the buffer: no key sends it, and the rest up to its end is dropped.
    skipping_ = Kind::controlSequence;
    consume(end_);
    return Result::incomplete;
}

KeyDecoder::Result KeyDecoder::singleShiftKey(std::size_t at, std::size_t openingLength, int modifiers, Key& key) {
    const std::size_t start = at + openingLength;
    Parameters parameters;
    for (std::size_t i = start; i < end_; ++i) {
        const unsigned char b = bytes_[i];
        if (isFinalByte(b)) {
            // A parameter before the final byte, where one is sent, holds the modifiers
            // (Escape O 5 P: Ctrl-F1); after a separator, the second does.
            const int held = Parameters::modifiers(parameters.values[parameters.count == 0 ? 0 : 1]);
            return take(finalKey(b, 0, held | modifiers, true), i + 1, key);
        }
        if (b < 0x30 || b > 0x3F) {
            // Cut short: Escape O alone was Alt with O.
            if (i == 2 && at == 0 && bytes_[0] == escape) return take(altKey('O'), 2, key);
            return take(unnamed(), i, key);
        }
        parameters.add(b);
    }
    if (end_ < capacity) return Result::incomplete;
    skipping_ = Kind::controlSequence;
    consume(end_);
    return Result::incomplete;
}

std::size_t KeyDecoder::controlStringEnd(std::size_t from) const {
    for (std::size_t i = from; i < end_; ++i) {
        const unsigned char b = bytes_[i];
        // The terminators, and the controls that cancel a string.
        if (b == bell || b == cancel || b == substitute || (!utf8_ && b == stringTerminator)) return i + 1;
        if (b == escape || (utf8_ && b == c1Lead)) {
            if (i + 1 == end_) return goesOn;  // its terminator may be coming
            const unsigned char after = bytes_[i + 1];
            if (b == escape) return after == '\\' ? i + 2 : i;  // another sequence cuts it
            if (after == stringTerminator) return i + 2;
            ++i;  // a character of the text
            continue;
        }
        // A control in the text is a key typed after the opening, no answer's string.
        if (b < 0x20 || b == 0x7F) return i;
    }
    return goesOn;
}

KeyDecoder::Result KeyDecoder::controlStringKey(std::size_t openingLength, Key& key) {
    const std::size_t end = controlStringEnd(openingLength);
    if (end == openingLength && bytes_[0] == escape) return take(altKey(bytes_[1]), 2, key);  // Alt with ], P, ...
    if (end != goesOn) return take(unnamed(), end, key);
    if (end_ < capacity) return Result::incomplete;
    // Longer than the buffer: the rest up to its terminator is dropped.
    skipping_ = Kind::controlString;
    dropString();
    return Result::incomplete;
}

void KeyDecoder::dropString() {
    // All but a last byte that may begin the terminator.
    const unsigned char last = bytes_[end_ - 1];
    consume(last == escape || (utf8_ && last == c1Lead) ? end_ - 1 : end_);
}

KeyDecoder::Result KeyDecoder::skipRest(Key& key) {
    if (end_ == 0) return Result::incomplete;
    if (skipping_ == Kind::controlString) {
        const std::size_t end = controlStringEnd(0);
        if (end != goesOn) {
            skipping_ = Kind::none;
            return take(unnamed(), end, key);
        }
        dropString();
        return Result::incomplete;
    }
    for (std::size_t i = 0; i < end_; ++i) {
        const unsigned char b = bytes_[i];
        if (isInsideByte(b)) continue;
        skipping_ = Kind::none;
        return take(unnamed(), isFinalByte(b) ? i + 1 : i, key);
    }
    consume(end_);
    return Result::incomplete;
}

Key KeyDecoder::takeIncomplete() {
    Key key = unnamed();
    std::size_t length = end_;
    if (skipping_ != Kind::none) {
        skipping_ = Kind::none;
    } else if (end_ == 0) {
        return key;
    } else if (bytes_[0] != escape) {
        const Opening opening = openingAt(0);
        if (opening.kind == Kind::none) key = character('?');  // a character cut short
    } else if (end_ == 1) {
        key = character(escape);
    } else if (bytes_[1] == escape) {
        // Escape, and another that no sequence followed: two Escapes.
        if (end_ == 2) {
            key = character(escape);
            length = 1;
        }
    } else if (end_ == 2 && bytes_[1] < 0x80) {
        key = altKey(bytes_[1]);
    }
    consume(length);
    return key;
}

std::size_t KeyStream::feed(const char* bytes, std::size_t count, Nanoseconds now) {
    const std::size_t fitted = decoder_.feed(bytes, count);
    if (fitted > 0) latestByte_ = now;
    return fitted;
}

bool KeyStream::take(Key& key, Nanoseconds now, Nanoseconds& due) {
    due = never;
    const KeyDecoder::Result result = decoder_.next(key);
    if (result == KeyDecoder::Result::key) return true;
    if (result != KeyDecoder::Result::incomplete) return false;
    if (now - latestByte_ >= escapeWait_ || decoder_.room() == 0) {
        key = decoder_.takeIncomplete();
        return true;
    }
    due = latestByte_ + escapeWait_;
    return false;
}

Nanoseconds escapeWaitFrom(const char* escdelay) {
    // Up to a minute: longer is no wait a user means.
    constexpr long longest = 60'000;
    if (escdelay == nullptr || *escdelay == 0) return defaultEscapeWait;
    long milliseconds = 0;
    for (const char* c = escdelay; *c != 0; ++c) {
        if (*c < '0' || *c > '9') return defaultEscapeWait;
        if (milliseconds < longest) milliseconds = milliseconds * 10 + (*c - '0');
    }
    return (milliseconds < longest ? milliseconds : longest) * nanosecondsPerMillisecond;
}

}  // namespace quenlix
