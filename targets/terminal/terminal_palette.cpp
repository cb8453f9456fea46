/*
 * Chooses how a terminal shows the PC's colours and works out the colour numbers to send.
 * terminalColour follows the scheme that colourScheme picked. For direct colours, rgbLayout first
 * finds how the bits are shared out, and packedColour's numbers then reach terminalColour through
 * directNumbers.
 */
#include "terminal/terminal_palette.hpp"

namespace quenlix {

ColourScheme colourScheme(int terminalColours, bool directColours, const char* noColor) {
    // Tested first, so NO_COLOR overrides even direct colours.
    if (noColor != nullptr && *noColor != 0) return ColourScheme::plain;
    if (directColours) return ColourScheme::direct;
    if (terminalColours >= 16) return ColourScheme::sixteen;
    if (terminalColours >= 8) return ColourScheme::eight;
    return ColourScheme::boldOnly;
}

TerminalColour terminalColour(int pc, ColourScheme scheme, const std::uint32_t* directNumbers) {
    // PC order is black, blue, green, cyan, red, magenta, brown, grey; the terminal's
    // is black, red, green, yellow, blue, magenta, cyan, white.
    static constexpr std::uint8_t byName[8] = {0, 4, 2, 6, 1, 5, 3, 7};
    // Bright red, pc 12, has base 1: eight gives 1 in bold, sixteen gives 9.
    const auto base = byName[pc & 7];
    const bool bright = (pc & 8) != 0;
    switch (scheme) {
        case ColourScheme::plain: return {};
        case ColourScheme::boldOnly: return {0, bright, false};
        case ColourScheme::eight: return {base, bright, true};
        case ColourScheme::direct:
            // Without the table, direct falls back to the sixteen-colour numbers.
            if (directNumbers != nullptr) return {directNumbers[pc & 15], false, true};
            break;
        case ColourScheme::sixteen: break;
    }
    return {static_cast<std::uint32_t>(base + (bright ? 8 : 0)), false, true};
}

bool rgbLayout(bool rgbFlag, int rgbBits, const char* rgbText, int terminalColours, RgbLayout& layout) {
    auto fits = [](int bits) { return bits >= 1 && bits <= 8; };
    if (rgbText != nullptr) {
        int bits[3] = {0, 0, 0};
        int n = 0;
        for (const char* c = rgbText; *c != 0; ++c) {
            if (*c == '/') {
                if (++n > 2) return false;
            } else if (*c >= '0' && *c <= '9') {
                bits[n] = bits[n] * 10 + (*c - '0');
                // Stopping here also keeps a long run of digits from overflowing.
                if (bits[n] > 8) return false;
            } else {
                return false;
            }
        }
        if (n != 2) return false;
        layout = {bits[0], bits[1], bits[2]};
        // An empty part, as in "8//8", stays 0 and is refused, though layout is already written.
        return fits(bits[0]) && fits(bits[1]) && fits(bits[2]);
    }
    if (rgbBits > 0) {
        layout = {rgbBits, rgbBits, rgbBits};
        return fits(rgbBits);
    }
    if (!rgbFlag) return false;
    // The colours' number is 2 to the power of all the bits, as many for each: 2^24 for a byte each.
    for (int each = 1; each <= 8; ++each) {
        // 32768 is 2^15, so 5 bits each; 65536 matches no step.
        if (terminalColours == 1L << (3 * each)) {
            layout = {each, each, each};
            return true;
        }
    }
    return false;
}

std::uint32_t packedColour(std::uint32_t rgb, RgbLayout layout) {
    // Keeps the top bits; more than 8 would make the shift negative. Under 5/6/5, 0xAA5500 is cut
    // to 21, 21 and 0, packed as 43680.
    auto cut = [](std::uint32_t component, int bits) { return component >> (8 - bits); };
    return cut((rgb >> 16) & 0xFF, layout.red) << (layout.green + layout.blue) |
           cut((rgb >> 8) & 0xFF, layout.green) << layout.blue | cut(rgb & 0xFF, layout.blue);
}

}  // namespace quenlix
