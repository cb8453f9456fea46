#include "terminal/memory/window_memory.hpp"

#include <cstdio>
#include <utility>

namespace quenlix {

std::string hexAddress(std::uint64_t address) {
    char digits[20];
    std::snprintf(digits, sizeof digits, "%llX", static_cast<unsigned long long>(address));
    return digits;
}

std::string hexRange(const PhysicalRange& range) { return hexAddress(range.first) + "-" + hexAddress(range.last()); }

WindowMemory::WindowMemory(std::uint32_t first, std::vector<std::uint8_t> bytes)
    : first_(first), bytes_(std::move(bytes)) {}

std::uint8_t WindowMemory::readByte(std::uint16_t segment, std::uint16_t offset) {
    const std::uint32_t address = std::uint32_t{segment} * 16u + offset;
    const std::uint32_t index = address - first_;
    return address >= first_ && index < bytes_.size() ? bytes_[index] : std::uint8_t{0xFF};
}

}  // namespace quenlix
