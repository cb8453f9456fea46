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

// extractMessage with the byte at position already read (first): reads from the next
// offset on, so that each byte is still read once.
bool extractRun(MemoryReader& memory, std::uint16_t segment, std::uint32_t& position, std::uint8_t first,
                FoundMessage& found);

}  // namespace quenlix
