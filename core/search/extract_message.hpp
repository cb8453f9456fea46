#pragma once
// Decides whether a message starts at one offset of the searched segment.
#include <cstdint>

#include "console/text.hpp"
#include "search/memory_reader.hpp"

namespace quenlix {

inline constexpr int minMessageLength = 5;
inline constexpr int maxMessageLength = 100;
// The bytes a run is made of: space to lower-case z.
inline constexpr std::uint8_t firstRunByte = 32;
inline constexpr std::uint8_t lastRunByte = 122;

struct FoundMessage {
    std::uint16_t startOffset = 0;
    char chars[maxMessageLength];  // the first length of them; left unset, as a step makes one
    std::uint8_t length = 0;

    Text text() const { return Text(chars, length); }
};

// Gathers the run of bytes 32..122 that starts at position (at most 65535) and tests it.
// Returns true with found filled when it is a message. Leaves position on the byte that
// ended the run, on the byte after the 101st run byte when the run is too long, or at
// 65536 when the run reaches the segment's end (the run gathered so far is then tested).
// Reads only through memory.readByte, never outside the segment.
bool extractMessage(MemoryReader& memory, std::uint16_t segment, std::uint32_t& position, FoundMessage& found);

namespace extraction {

constexpr bool isRunByte(std::uint8_t c) { return c >= firstRunByte && c <= lastRunByte; }

// What one byte tells about its candidate, noted as the run is gathered so that the tests
// after it need no second pass; a byte that is no run byte ends the run.
enum : std::uint8_t { rejecting = 1, spacing = 2 };

struct RunByteClasses {
    std::uint8_t of[256]{};
};

constexpr RunByteClasses makeRunByteClasses() {
    RunByteClasses classes;
    for (int c = 0; c < 256; ++c)
        if (!isRunByte(static_cast<std::uint8_t>(c))) classes.of[c] = endsRun;
    constexpr Text rejected = "$^%_&#:+-@\"*";
    for (std::uint16_t i = 0; i < rejected.length; ++i) classes.of[static_cast<std::uint8_t>(rejected[i])] = rejecting;
    classes.of[static_cast<std::uint8_t>(' ')] = spacing;
    return classes;
}

inline constexpr RunByteClasses runByteClasses = makeRunByteClasses();

}  // namespace extraction

// extractMessage with the run's first headLength bytes (1 to minMessageLength) already read
// into head, from position on: reads from the offset after them, so that each byte is still
// read once. A head of one byte may be no run byte; a longer one is all run bytes. Inline,
// as the walk takes it at every run that may be a message.
inline bool extractRun(MemoryReader& memory, std::uint16_t segment, std::uint32_t& position, const char* head,
                       int headLength, FoundMessage& found) {
    if (!extraction::isRunByte(static_cast<std::uint8_t>(head[0]))) return false;
    const std::uint32_t start = position;
    const auto known = static_cast<std::uint32_t>(headLength);
    // The run byte after the 100th is the last one read: its run is too long already.
    char candidate[maxMessageLength + 2];
    std::uint8_t seen = 0;
    // The walk's head is minMessageLength bytes: a loop of that many steps is cheaper unrolled.
#pragma GCC unroll 5
    for (int i = 0; i < headLength; ++i) {
        candidate[i] = head[i];
        seen |= extraction::runByteClasses.of[static_cast<std::uint8_t>(head[i])];
    }
    const std::uint32_t left = segmentSize - start - known;
    const std::uint32_t count = left < maxMessageLength + 2 - known ? left : maxMessageLength + 2 - known;
    const std::uint32_t more =
        memory.copyRun(segment, start + known, count, extraction::runByteClasses.of, candidate + known, seen);
    const int length = headLength + static_cast<int>(more);
    if (length > maxMessageLength) {
        position = start + maxMessageLength + 1;
        return false;
    }
    // On the byte that ended the run, or at the segment's end, where the run is tested as is.
    position = start + known + more;

    if ((seen & extraction::rejecting) != 0 || (seen & extraction::spacing) == 0 || length < minMessageLength)
        return false;

    found.startOffset = static_cast<std::uint16_t>(start);
    for (int i = 0; i < length; ++i) found.chars[i] = candidate[i];
    found.length = static_cast<std::uint8_t>(length);
    return true;
}

}  // namespace quenlix
