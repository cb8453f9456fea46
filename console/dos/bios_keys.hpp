#pragma once
// A keystroke as int 16h gives it (scan code in the high byte, character in the low) as the
// Console's Key.
#include <cstdint>

#include "console/device.hpp"

namespace quenlix {

// A key without a character comes as a zero character, or as E0h from the keys of the
// enhanced keyboard: then a zero and the scan code.
constexpr Key keyFromBios(std::uint16_t biosKey) {
    const auto ch = static_cast<std::uint8_t>(biosKey);
    const auto scan = static_cast<std::uint8_t>(biosKey >> 8);
    if (ch == 0 || (ch == 0xE0 && scan != 0)) return extendedKey(scan);
    return characterKey(static_cast<char>(ch));
}

}  // namespace quenlix
