#pragma once
// Ranges of physical addresses, and how reports write them.
#include <cstdint>
#include <string>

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

}  // namespace quenlix
