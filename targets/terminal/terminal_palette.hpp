#pragma once
// The PC's sixteen colours shown on a terminal's colours by name, never by number, or on a
// direct-colour terminal as the PC's own red, green and blue; and the one choice of how a
// terminal shows them.
#include <cstdint>

namespace quenlix {

// How one terminal shows the PC's colours, chosen once for it by colourScheme.
enum class ColourScheme {
    plain,     // no colour and no bold: every cell in the terminal's own colours
    boldOnly,  // a terminal without colours: the bright half in bold
    eight,     // the bright half as the base colour in bold
    sixteen,   // the bright half as bright colours
    direct,    // each colour's red, green and blue, as the terminal's entry packs them
};

// The scheme for a terminal with the given number of colours (0 for none), or direct
// colours (terminfo's RGB); plain where noColor, the value of NO_COLOR (null when unset),
// is not empty.
ColourScheme colourScheme(int terminalColours, bool directColours, const char* noColor);

// Whether cells under scheme are drawn in colours of their own, on black.
constexpr bool isColoured(ColourScheme scheme) {
    return scheme == ColourScheme::eight || scheme == ColourScheme::sixteen || scheme == ColourScheme::direct;
}

// How a PC colour shows: the colour number setaf and setab take for it, given only when
// coloured; whether it needs bold to look bright.
struct TerminalColour {
    std::uint32_t number = 0;
    bool bold = false;
    bool coloured = false;  // false: the terminal's own colours, no colour sequence
    constexpr bool operator==(const TerminalColour&) const = default;
};

// The terminal colour that shows PC colour pc (0 to 15) under scheme; under the direct
// scheme, directNumbers holds the number of each PC colour.
TerminalColour terminalColour(int pc, ColourScheme scheme, const std::uint32_t* directNumbers = nullptr);

// The bits of red, green and blue in a direct colour's number, from the top down.
struct RgbLayout {
    int red = 8, green = 8, blue = 8;
};

// The layout that terminfo's RGB says: a flag (rgbFlag) with the bits shared out evenly
// over the colours' number, a number of bits for each (rgbBits, else 0 or less), or the
// three as "r/g/b" (rgbText, else null). False where the entry has no RGB, or the bits
// are not 1 to 8 each.
bool rgbLayout(bool rgbFlag, int rgbBits, const char* rgbText, int terminalColours, RgbLayout& layout);

// The colour number of an 0xRRGGBB value under layout, each component cut to its bits.
std::uint32_t packedColour(std::uint32_t rgb, RgbLayout layout);

}  // namespace quenlix
