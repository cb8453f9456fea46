/*
 * Serves bytes by real-mode address from one window, held either as an owned copy or as a mapping.
 * Both constructors set bytes_ to the window's first byte, so readByte needs no distinction
 * between them.
 */
#include "host/memory/window_memory.hpp"

#include <cstdio>
#include <sys/mman.h>
#include <utility>

namespace quenlix {

std::string hexAddress(std::uint64_t address) {
    char digits[20];
    std::snprintf(digits, sizeof digits, "%llX", static_cast<unsigned long long>(address));
    return digits;
}

std::string hexRange(const PhysicalRange& range) { return hexAddress(range.first) + "-" + hexAddress(range.last()); }

// The order of the members matters: length_ is taken before bytes is moved from, and bytes_ points
// into copy_ after the move.
WindowMemory::WindowMemory(std::uint32_t first, std::vector<std::uint8_t> bytes)
    : first_(first), length_(static_cast<std::uint32_t>(bytes.size())), copy_(std::move(bytes)), bytes_(copy_.data()) {}

WindowMemory::WindowMemory(std::uint32_t first, std::uint32_t length, void* mapping, std::size_t mappedLength,
                           std::size_t skip)
    : first_(first),
      length_(length),
      mapping_(mapping),
      mappedLength_(mappedLength),
      bytes_(static_cast<const std::uint8_t*>(mapping) + skip) {}

WindowMemory::~WindowMemory() {
    if (mapping_ != nullptr) munmap(mapping_, mappedLength_);
}

std::uint8_t WindowMemory::readByte(std::uint16_t segment, std::uint16_t offset) {
    const std::uint32_t address = std::uint32_t{segment} * 16u + offset;
    // Below the window this unsigned difference wraps, so the address is compared as well. With
    // first_ C8000, C800:0010 gives index 10.
    const std::uint32_t index = address - first_;
    return address >= first_ && index < length_ ? bytes_[index] : std::uint8_t{0xFF};
}

}  // namespace quenlix
