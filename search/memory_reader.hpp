#pragma once
// Byte reads of the searched memory, the only platform operation the search calls.
#include <cstdint>

namespace quenlix {

// The bytes of one segment: offsets 0 to segmentSize - 1.
inline constexpr std::uint32_t segmentSize = 0x10000;

class MemoryReader {
public:
    // The byte at the real-mode address segment x 16 + offset. Never writes memory.
    virtual std::uint8_t readByte(std::uint16_t segment, std::uint16_t offset) = 0;

protected:
    ~MemoryReader() = default;
};

}  // namespace quenlix
