#pragma once
// A memory reader over one window of physical addresses; addresses outside the window
// read as FF, as an empty bus does on a PC.
#include <cstdint>
#include <string>
#include <vector>

#include "search/memory_reader.hpp"

namespace quenlix {

// Physical addresses first to first + length - 1.
struct PhysicalRange {
    std::uint32_t first = 0;
    std::uint32_t length = 0;
    std::uint32_t last() const { return first + length - 1; }
};

// The addresses a walk of the segment reads: segment x 16 + 0 to FFFF.
constexpr PhysicalRange searchedRange(std::uint16_t segment) { return {std::uint32_t{segment} * 16u, 0x10000u}; }

// An address in upper-case hexadecimal ("F0000"); a range as "F0000-FFFFF".
std::string hexAddress(std::uint64_t address);
std::string hexRange(const PhysicalRange& range);

class WindowMemory final : public MemoryReader {
public:
    // The window's bytes, a copy that nothing outside changes: no read of it can fault.
    WindowMemory(std::uint32_t first, std::vector<std::uint8_t> bytes);

    std::uint8_t readByte(std::uint16_t segment, std::uint16_t offset) override;

private:
    std::uint32_t first_;
    std::vector<std::uint8_t> bytes_;
};

}  // namespace quenlix
