#include "terminal/memory/physical_range.hpp"

#include <cstdio>

namespace quenlix {

std::string hexAddress(std::uint64_t address) {
    char digits[20];
    std::snprintf(digits, sizeof digits, "%llX", static_cast<unsigned long long>(address));
    return digits;
}

std::string hexRange(const PhysicalRange& range) { return hexAddress(range.first) + "-" + hexAddress(range.last()); }

}  // namespace quenlix
