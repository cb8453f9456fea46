#pragma once
// The BIOS clock's ticks since midnight as the Console's time of day.
#include <cstdint>

#include "console/device.hpp"

namespace quenlix {

inline constexpr std::uint32_t ticksPerDay = 1573040;

// Hundredths of a second since midnight, rounded down; a count of a whole day or more
// (the BIOS has not yet wrapped it) gives the last hundredth of the day.
constexpr ClockTime clockFromTicks(std::uint32_t ticks) {
    if (ticks >= ticksPerDay) return ClockTime{8639999};
    // 1573040 ticks are 8640000 hundredths, so 19663 ticks are 108000: split so that no
    // product exceeds 32 bits, as 16-bit code has no wider arithmetic of its own.
    return ClockTime{ticks / 19663 * 108000 + ticks % 19663 * 108000 / 19663};
}

}  // namespace quenlix
