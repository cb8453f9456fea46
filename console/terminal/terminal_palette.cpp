#include "console/terminal/terminal_palette.hpp"

namespace quenlix {

TerminalColour terminalColour(int pc, int terminalColours) {
    // PC order is black, blue, green, cyan, red, magenta, brown, grey; the terminal's
    // is black, red, green, yellow, blue, magenta, cyan, white.
    static constexpr std::uint8_t byName[8] = {0, 4, 2, 6, 1, 5, 3, 7};
    const auto base = byName[pc & 7];
    const bool bright = (pc & 8) != 0;
    if (terminalColours >= 16) return {static_cast<std::uint8_t>(base + (bright ? 8 : 0)), false};
    return {base, bright};
}

}  // namespace quenlix
