// The DOS device's conversions that need no BIOS: clock ticks to hundredths, int 16h key
// words to keystrokes.
#include <gtest/gtest.h>

#include <cstdint>

#include "dos/bios/bios_clock.hpp"
#include "dos/bios/bios_keys.hpp"

namespace quenlix {
namespace {

TEST(BiosClock, EveryTickOfTheDayIsTheExactTimeRoundedDown) {
    for (std::uint32_t ticks = 0; ticks < ticksPerDay; ++ticks) {
        const auto exact = static_cast<std::uint32_t>(std::uint64_t{ticks} * 8640000 / ticksPerDay);
        ASSERT_EQ(clockFromTicks(ticks).hundredths, exact) << ticks << " ticks";
    }
}

TEST(BiosClock, ACountNotYetWrappedAtMidnightStaysInTheDay) {
    for (std::uint32_t ticks : {ticksPerDay, ticksPerDay + 1, 0x001FFFFFu, 0xFFFFFFFFu})
        EXPECT_EQ(clockFromTicks(ticks).hundredths, 8639999u) << ticks << " ticks";
}

TEST(BiosKeys, CharacterKeysAndKeysWithoutACharacter) {
    struct Case {
        std::uint16_t bios;
        Key key;
    };
    const Case cases[] = {
        {0x1E61, {{'a', 0}, 1}},                      // a letter: its character only
        {0x011B, {{27, 0}, 1}},                       // Escape
        {0x0020, {{' ', 0}, 1}},                      // a character with no scan code
        {0x3B00, {{0, 0x3B}, 2}},                     // F1
        {0x48E0, {{0, 0x48}, 2}},                     // the enhanced keyboard's own up arrow
        {0x00E0, {{static_cast<char>(0xE0), 0}, 1}},  // E0h typed as a character
        {0x8500, {{0, static_cast<char>(0x85)}, 2}},  // F11
    };
    for (const Case& c : cases) {
        const Key key = keyFromBios(c.bios);
        EXPECT_EQ(key.length, c.key.length) << std::hex << c.bios;
        EXPECT_EQ(key.codes[0], c.key.codes[0]) << std::hex << c.bios;
        EXPECT_EQ(key.codes[1], c.key.codes[1]) << std::hex << c.bios;
    }
}

}  // namespace
}  // namespace quenlix
