#include "console/terminal/terminal_palette.hpp"

namespace quenlix {

ColourScheme colourScheme(int terminalColours, const char* noColor) {
    if (noColor != nullptr && *noColor != 0) return ColourScheme::plain;
    if (terminalColours >= 16) return ColourScheme::sixteen;
    if (terminalColours >= 8) return ColourScheme::eight;
    return ColourScheme::boldOnly;
}

TerminalColour terminalColour(int pc, ColourScheme scheme) {
    // PC order is black, blue, green, cyan, red, magenta, brown, grey; the terminal's
    // is black, red, green, yellow, blue, magenta, cyan, white.
    static constexpr std::uint8_t byName[8] = {0, 4, 2, 6, 1, 5, 3, 7};
    const auto base = byName[pc & 7];
    const bool bright = (pc & 8) != 0;
    switch (scheme) {
        case ColourScheme::plain: return {};
        case ColourScheme::boldOnly: return {0, bright, false};
        case ColourScheme::eight: return {base, bright, true};
        case ColourScheme::sixteen: break;
    }
    return {static_cast<std::uint8_t>(base + (bright ? 8 : 0)), false, true};
}

}  // namespace quenlix
