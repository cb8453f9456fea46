#pragma once
// The PC's sixteen colours shown on a terminal's colours by name, never by number.
#include <cstdint>

namespace quenlix {

// A terminal colour number (as setaf takes it) and whether it needs bold to look bright.
struct TerminalColour {
    std::uint8_t index = 0;
    bool bold = false;
    constexpr bool operator==(const TerminalColour&) const = default;
};

// The terminal colour that shows PC colour pc (0 to 15) on a terminal with the given
// number of colours: the bright half as bright colours from 16 colours up, else as the
// base colour in bold.
TerminalColour terminalColour(int pc, int terminalColours);

}  // namespace quenlix
