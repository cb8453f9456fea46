#pragma once
// A 64 KB segment held in the process, filled from a file or by a generator.
#include <cstdint>

#include "search/memory_reader.hpp"

namespace quenlix::bench {

inline constexpr std::uint32_t segmentBytes = 65536;

class SegmentMemory : public MemoryReader {
public:
    std::uint8_t readByte(std::uint16_t, std::uint16_t offset) override { return bytes[offset]; }

    std::uint8_t bytes[segmentBytes]{};
};

// Fills memory with the last 64 KB of the file at path, which must hold at least 64 KB
// (exactly 64 KB when exact). Opens it read-only. Returns nullptr on success, or why it
// failed.
const char* loadSegment(const char* path, bool exact, SegmentMemory& memory);

}  // namespace quenlix::bench
