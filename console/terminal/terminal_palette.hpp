#pragma once
// The PC's sixteen colours shown on a terminal's colours by name, never by number, and
// the one choice of how a terminal shows them.
#include <cstdint>

namespace quenlix {

// How one terminal shows the PC's colours, chosen once for it by colourScheme.
enum class ColourScheme {
    plain,     // no colour and no bold: every cell in the terminal's own colours
    boldOnly,  // a terminal without colours: the bright half in bold
    eight,     // the bright half as the base colour in bold
    sixteen,   // the bright half as bright colours
};

// The scheme for a terminal with the given number of colours (0 for none); plain where
// noColor, the value of NO_COLOR (null when unset), is not empty.
ColourScheme colourScheme(int terminalColours, const char* noColor);

// How a PC colour shows: a terminal colour number (as setaf takes it), given only when
// coloured; whether it needs bold to look bright.
struct TerminalColour {
    std::uint8_t index = 0;
    bool bold = false;
    bool coloured = false;  // false: the terminal's own colours, no colour sequence
    constexpr bool operator==(const TerminalColour&) const = default;
};

// The terminal colour that shows PC colour pc (0 to 15) under scheme.
TerminalColour terminalColour(int pc, ColourScheme scheme);

}  // namespace quenlix
