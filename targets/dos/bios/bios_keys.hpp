#pragma once
// Keystrokes as the BIOS keeps them: an int 16h key word (scan code in the high byte,
// character in the low) as the Console's Key, the keys that end a run, and the BIOS's
// keyboard buffer in its data area.
#include <cstdint>

#include "console/device.hpp"

namespace quenlix {

// A key without a character comes as a zero character, or as E0h from the keys of the
// enhanced keyboard: then a zero and the scan code.
constexpr Key keyFromBios(std::uint16_t biosKey) {
    const auto ch = static_cast<std::uint8_t>(biosKey);
    const auto scan = static_cast<std::uint8_t>(biosKey >> 8);
    if (ch == 0 || (ch == 0xE0 && scan != 0)) return extendedKey(scan);
    return characterKey(static_cast<char>(ch));
}

// Ctrl-Break, which the BIOS leaves in the buffer as 0000h, or Ctrl-C, character 03h
// (however it was typed): the keys that end a run at once.
constexpr bool endsRun(std::uint16_t biosKey) { return biosKey == 0 || (biosKey & 0xFF) == 0x03; }

// Offsets in the BIOS data segment, 0040h: the buffer's head and tail (the next key to take,
// the next free slot), and the buffer's own start and end (AT BIOSes and later).
inline constexpr std::uint16_t biosDataSegment = 0x40;
inline constexpr std::uint16_t keyBufferHead = 0x1A;
inline constexpr std::uint16_t keyBufferTail = 0x1C;
inline constexpr std::uint16_t keyBufferStart = 0x80;
inline constexpr std::uint16_t keyBufferEnd = 0x82;
// Where the first PC BIOSes keep it, for a data area with no sane bounds of its own.
inline constexpr std::uint16_t classicBufferStart = 0x1E;
inline constexpr std::uint16_t classicBufferEnd = 0x3E;

// Whether a key that ends the run waits anywhere in the buffer, behind other keys too.
// read(offset) gives the data area's word at offset. A buffer whose bounds make no sense
// is taken to lie where the first PCs had it; at most a buffer's worth of slots is read.
template <class Read>
bool runEndWaiting(Read read) {
    std::uint16_t at = read(keyBufferHead);
    const std::uint16_t tail = read(keyBufferTail);
    if (at == tail) return false;
    std::uint16_t start = read(keyBufferStart);
    std::uint16_t end = read(keyBufferEnd);
    if (start >= end || ((end - start) & 1) != 0 || at < start || at >= end) {
        start = classicBufferStart;
        end = classicBufferEnd;
    }
    for (int slots = (end - start) / 2; at != tail && slots > 0; --slots) {
        if (at < start || at >= end) return false;
        if (endsRun(read(at))) return true;
        at = static_cast<std::uint16_t>(at + 2 == end ? start : at + 2);
    }
    return false;
}

}  // namespace quenlix
