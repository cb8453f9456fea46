#pragma once
// Decides whether a message starts at one offset of the searched segment.
#include <cstdint>

#include "console/text.hpp"
#include "search/memory_reader.hpp"
#include "search/run_rules.hpp"

namespace quenlix {

// Gathers the run of bytes 32..122 that starts at position (at most 65535) and tests it.
// Returns true with found filled when it is a message. Leaves position on the byte that
// ended the run, on the byte after the 101st run byte when the run is too long, or at
// 65536 when the run reaches the segment's end (the run gathered so far is then tested).
// Reads only through memory.readByte, never outside the segment.
bool extractMessage(MemoryReader& memory, std::uint16_t segment, std::uint32_t& position, FoundMessage& found);

// extractMessage with the run's first headLength bytes (1 to minMessageLength) already read
// into head, from position on: reads from the offset after them, so that each byte is still
// read once. A head of one byte may be no run byte; a longer one is all run bytes. Inline,
// as the walk takes it at every run that may be a message.
template <class Reader>
inline bool extractRun(Reader& memory, std::uint16_t segment, std::uint32_t& position, const char* head, int headLength,
                       FoundMessage& found) {
    if (!extraction::isRunByte(static_cast<std::uint8_t>(head[0]))) return false;
    const std::uint32_t start = position;
    const auto known = static_cast<std::uint32_t>(headLength);
    char* const candidate = found.chars;
    std::uint8_t seen = 0;
    // The walk's head is minMessageLength bytes: a loop of that many steps is cheaper unrolled.
#pragma GCC unroll 5
    for (int i = 0; i < headLength; ++i) {
        candidate[i] = head[i];
        seen |= extraction::runByteClasses.of[static_cast<std::uint8_t>(head[i])];
    }
    const std::uint32_t left = segmentSize - start - known;
    const std::uint32_t count = left < longestRunRead - known ? left : longestRunRead - known;
    const std::uint32_t more =
        memory.copyRun(segment, start + known, count, extraction::runByteClasses.of, candidate + known, seen);
    const int length = headLength + static_cast<int>(more);
    if (length > maxMessageLength) {
        position = start + maxMessageLength + 1;
        return false;
    }
    // On the byte that ended the run, or at the segment's end, where the run is tested as is.
    position = start + known + more;
    if (!extraction::isMessage(length, seen)) return false;
    found.startOffset = static_cast<std::uint16_t>(start);
    found.length = static_cast<std::uint8_t>(length);
    return true;
}

// Takes up to count steps from offset on that start no message for their byte is no run
// byte or starts a run of fewer than minMessageLength, through reader's own skipOutside and
// readByte (direct calls for a final reader), as findMessage reads them. Stops at the first
// step whose run has minMessageLength bytes, read into head, or at the segment's end.
// Returns the steps taken, and in next the offset where the step after them starts.
template <class Reader>
std::uint32_t skipQuietOver(Reader& reader, std::uint16_t segment, std::uint32_t offset, std::uint32_t count,
                            char (&head)[minMessageLength], std::uint32_t& next) {
    std::uint32_t at = offset;
    std::uint32_t steps = 0;
    while (steps < count && at < segmentSize) {
        // Steps of one byte that is no run byte, up to the first run byte.
        std::uint32_t most = count - steps;
        if (most > segmentSize - at) most = segmentSize - at;
        std::uint8_t first = 0;
        const std::uint32_t outside = reader.skipOutside(segment, at, most, firstRunByte, lastRunByte, first);
        steps += outside;
        at += outside;
        if (outside == most) break;
        head[0] = static_cast<char>(first);
        int length = 1;
        std::uint32_t end = at + 1;  // the next byte of the run to read
        for (;;) {
            if (length == minMessageLength) {
                next = at;
                return steps;
            }
            if (end == segmentSize) break;  // a run up to the segment's end is tested as it is
            const std::uint8_t c = reader.readByte(segment, static_cast<std::uint16_t>(end));
            if (!extraction::isRunByte(c)) break;
            head[length++] = static_cast<char>(c);
            ++end;
        }
        // Too short to be a message: its step ends on the byte after it.
        ++steps;
        at = end + 1;
    }
    next = at;
    return steps;
}

// findMessage through reader's own calls: the steps that start nothing in skipQuietOver's
// loop, each run of minMessageLength bytes or more then tested whole.
template <class Reader>
std::uint32_t findMessageOver(Reader& reader, std::uint16_t segment, std::uint32_t offset, std::uint32_t count,
                              FoundMessage& found, std::uint32_t& next) {
    std::uint32_t steps = 0;
    for (;;) {
        char head[minMessageLength]{};  // zeros for the optimiser, which cannot see it filled first
        std::uint32_t at = 0;
        const std::uint32_t quiet = skipQuietOver(reader, segment, offset, count - steps, head, at);
        steps += quiet;
        if (steps == count || at >= segmentSize) {
            next = at;
            return steps;
        }
        std::uint32_t position = at;
        if (extractRun(reader, segment, position, head, minMessageLength, found)) {
            next = at;
            return steps;
        }
        // The run's step starts no message; the next starts after the last byte it read.
        ++steps;
        offset = position + 1;
        if (steps == count || offset >= segmentSize) {
            next = offset;
            return steps;
        }
    }
}

}  // namespace quenlix
