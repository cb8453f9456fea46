// PUTKEYS [/N count] keys: puts keystrokes into the BIOS keyboard buffer (int 16h function
// 05h) for a program started after it to find. Each character is one keystroke; ~XX is a
// key without a character whose scan code is the hexadecimal XX; #SSCC is the key word
// SSCCh whole, scan code and character (#2E03 is Ctrl-C). /N puts the list count
// times. The BIOS buffer holds 15 keys: for more, PUTKEYS gives the BIOS a larger buffer of
// its own and stays resident. Exit status 1 when the keys do not fit.
#include "dos/bios/interrupt.hpp"
#include "tests/dos/com/arguments.hpp"

using namespace quenlix::dos;

extern "C" const unsigned char __bss_end[];

namespace {

constexpr int biosBufferKeys = 15;
constexpr int largeBufferKeys = 255;
// Every offset below is in the BIOS data segment, 0040h.
constexpr std::uint16_t biosDataSegment = 0x40;
constexpr std::uint16_t bufferHead = 0x1A;
constexpr std::uint16_t bufferTail = 0x1C;
constexpr std::uint16_t bufferStart = 0x80;
constexpr std::uint16_t bufferEnd = 0x82;

// One slot more than the keys, as the BIOS keeps one free to tell full from empty.
std::uint16_t largeBuffer[largeBufferKeys + 1];

struct KeyCode {
    std::uint8_t scan;
    std::uint8_t ch;
};

std::uint16_t ourSegment() {
    std::uint16_t segment;
    asm("movw %%ds, %0" : "=r"(segment));
    return segment;
}

void writeBiosWord(std::uint16_t offset, std::uint16_t value) {
    asm volatile("movw %w0, %%fs\n\tmovw %w1, %%fs:(%2)"
                 :
                 : "r"(biosDataSegment), "r"(value), "r"(static_cast<std::uint32_t>(offset))
                 : "memory");
}

// Hands the BIOS an empty buffer in our own memory, which must lie within segment 0040h.
bool useLargeBuffer() {
    const std::uint32_t address = std::uint32_t{ourSegment()} * 16 + reinterpret_cast<std::uintptr_t>(largeBuffer);
    const std::uint32_t start = address - std::uint32_t{biosDataSegment} * 16;
    const std::uint32_t end = start + sizeof largeBuffer;
    if (end > 0xFFFF) return false;
    asm volatile("cli");
    writeBiosWord(bufferStart, static_cast<std::uint16_t>(start));
    writeBiosWord(bufferEnd, static_cast<std::uint16_t>(end));
    writeBiosWord(bufferHead, static_cast<std::uint16_t>(start));
    writeBiosWord(bufferTail, static_cast<std::uint16_t>(start));
    asm volatile("sti");
    return true;
}

bool putKey(KeyCode key) { return low(interrupt<0x16>({.ax = word(0x05, 0), .cx = word(key.scan, key.ch)}).ax) == 0; }

// Ends the program and keeps the memory up to the end of its data.
[[noreturn]] void stayResident() {
    const auto paragraphs = static_cast<std::uint16_t>((reinterpret_cast<std::uintptr_t>(__bss_end) + 15) / 16);
    interrupt<0x21>({.ax = word(0x31, 0), .dx = paragraphs});
    __builtin_unreachable();
}

}  // namespace

extern "C" int dosMain() {
    quenlix::Text rest = commandTail();
    int repeat = 1;
    char token[8];
    quenlix::Text afterOption = rest;
    if (nextWord(afterOption, token, sizeof token) && token[0] == '/') {
        if ((token[1] != 'N' && token[1] != 'n') || token[2] != 0 || !nextWord(afterOption, token, sizeof token))
            usageError("usage: PUTKEYS [/N count] keys");
        repeat = 0;
        for (int i = 0; token[i] != 0; ++i) {
            if (token[i] < '0' || token[i] > '9' || repeat > 999) usageError("PUTKEYS: the count must be a number");
            repeat = repeat * 10 + (token[i] - '0');
        }
        rest = afterOption;
    }

    KeyCode keys[64];
    int count = 0;
    for (std::uint16_t i = 0; i < rest.length; ++i) {
        const char c = rest[i];
        if (c == ' ' || c == '\r') continue;
        KeyCode key{0, static_cast<std::uint8_t>(c)};
        if (c == '~' || c == '#') {
            const int digits = c == '~' ? 2 : 4;
            std::uint16_t word = 0;
            for (int d = 1; d <= digits; ++d) {
                const int at = i + d;
                const int value = at < rest.length ? hexDigit(rest[static_cast<std::uint16_t>(at)]) : -1;
                if (value < 0) usageError("PUTKEYS: ~ needs two hexadecimal digits, # four");
                word = static_cast<std::uint16_t>(word << 4 | value);
            }
            key = c == '~' ? KeyCode{static_cast<std::uint8_t>(word), 0}
                           : KeyCode{static_cast<std::uint8_t>(word >> 8), static_cast<std::uint8_t>(word)};
            i = static_cast<std::uint16_t>(i + digits);
        }
        if (count == 64) usageError("PUTKEYS: more than 64 keys in the list");
        keys[count++] = key;
    }

    const int total = count * repeat;
    const bool large = total > biosBufferKeys;
    if (total > largeBufferKeys || (large && !useLargeBuffer())) usageError("PUTKEYS: too many keys");
    for (int r = 0; r < repeat; ++r)
        for (int k = 0; k < count; ++k)
            if (!putKey(keys[k])) usageError("PUTKEYS: the keyboard buffer is full");
    if (large) stayResident();
    return 0;
}
