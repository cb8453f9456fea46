/*
 * Checks, against tables of literal expectations, how a PC colour becomes a terminal's colour. One
 * test takes the sixteen PC colours through terminalColour under the schemes that use a palette,
 * bold alone or nothing. Another checks how colourScheme picks the scheme from the terminal's
 * colour count, its direct flag and NO_COLOR. The last covers direct colour: rgbLayout works out
 * the bits of each component, and packedColour then uses that layout to pack a colour. The tests
 * change no shared state, so their order does not matter.
 */
#include "terminal/terminal_palette.hpp"

#include <gtest/gtest.h>

#include <string>

namespace quenlix {
namespace {

// The terminal colour that shows each PC colour by name: on 16 colours, on 8, and on a
// terminal without colours.
struct PaletteCase {
    const char* name;
    TerminalColour sixteen;
    TerminalColour eight;
    // Whether the colour shows as bold where bold is all the terminal has; true for PC colours 8
    // to 15.
    bool boldAlone;
};

// Indexed by PC colour number, so the rows must stay in this order. PC numbers have blue as 1 and
// red as 4, the terminal's the reverse: light blue is PC 9 (8 + 1) and becomes 12 (8 + 4). With
// eight colours the 8 cannot be sent, so the same row expects 4 with bold.
constexpr PaletteCase palette[16] = {
    {"black", {0, false, true}, {0, false, true}, false},
    {"blue", {4, false, true}, {4, false, true}, false},
    {"green", {2, false, true}, {2, false, true}, false},
    {"cyan", {6, false, true}, {6, false, true}, false},
    {"red", {1, false, true}, {1, false, true}, false},
    {"magenta", {5, false, true}, {5, false, true}, false},
    {"brown", {3, false, true}, {3, false, true}, false},
    {"light grey", {7, false, true}, {7, false, true}, false},
    {"dark grey", {8, false, true}, {0, true, true}, true},
    {"light blue", {12, false, true}, {4, true, true}, true},
    {"light green", {10, false, true}, {2, true, true}, true},
    {"light cyan", {14, false, true}, {6, true, true}, true},
    {"light red", {9, false, true}, {1, true, true}, true},
    {"light magenta", {13, false, true}, {5, true, true}, true},
    {"yellow", {11, false, true}, {3, true, true}, true},
    {"bright white", {15, false, true}, {7, true, true}, true},
};

TEST(TerminalPaletteTest, MapsEachPcColourByNameOrShowsNoneUnderThePlainScheme) {
    for (int pc = 0; pc < 16; ++pc) {
        EXPECT_EQ(terminalColour(pc, ColourScheme::sixteen), palette[pc].sixteen) << palette[pc].name;
        EXPECT_EQ(terminalColour(pc, ColourScheme::eight), palette[pc].eight) << palette[pc].name;
        // Without colours the index is expected to be 0 for every row, and only the bold flag
        // tells bright colours from dark ones.
        EXPECT_EQ(terminalColour(pc, ColourScheme::boldOnly), (TerminalColour{0, palette[pc].boldAlone, false}))
            << palette[pc].name;
        EXPECT_EQ(terminalColour(pc, ColourScheme::plain), (TerminalColour{0, false, false})) << palette[pc].name;
    }
}

struct SchemeCase {
    int terminalColours;
    bool direct;
    const char* noColor;  // null: NO_COLOR is not set
    ColourScheme scheme;
};

// An empty NO_COLOR must give the same scheme as an unset one, while "0" counts as set, since the
// text itself has no meaning. A count of 0x1000000 without the direct flag still expects sixteen.
TEST(TerminalPaletteTest, NoColorSetAndNotEmptyMeansThePlainSchemeOnAnyTerminal) {
    const SchemeCase cases[] = {
        {256, false, nullptr, ColourScheme::sixteen},     {16, false, nullptr, ColourScheme::sixteen},
        {8, false, nullptr, ColourScheme::eight},         {0, false, nullptr, ColourScheme::boldOnly},
        {0x1000000, true, nullptr, ColourScheme::direct}, {0x1000000, false, nullptr, ColourScheme::sixteen},
        {256, false, "", ColourScheme::sixteen},          {8, false, "", ColourScheme::eight},
        {0x1000000, true, "", ColourScheme::direct},      {256, false, "1", ColourScheme::plain},
        {8, false, "yes", ColourScheme::plain},           {0, false, "0", ColourScheme::plain},
        {0x1000000, true, "1", ColourScheme::plain},
    };
    for (const SchemeCase& c : cases)
        EXPECT_EQ(colourScheme(c.terminalColours, c.direct, c.noColor), c.scheme)
            << c.terminalColours << " colours" << (c.direct ? " direct" : "") << ", NO_COLOR "
            << (c.noColor == nullptr ? "unset" : c.noColor);
}

// terminfo's RGB as a flag (the bits from the colours' number), a number of bits, or
// three numbers; and yellow packed by each layout.
TEST(TerminalPaletteTest, RgbGivesTheBitsOfEachComponent) {
    // A row gives RGB in one form; bits of -1 and a null text mark the forms it does not use.
    // Where valid is false, layout and yellow are only fillers.
    struct Case {
        bool flag;
        int bits;
        const char* text;
        int colours;
        bool valid;
        RgbLayout layout;
        std::uint32_t yellow;  // 0xFFFF55 packed
    };
    // With the flag, the colour count is a power of two whose exponent is shared among three
    // components: 0x8000 is 2^15, so 5 bits each, while 256 is 2^8, which three cannot share
    // equally, and is refused.
    const Case cases[] = {
        {true, -1, nullptr, 0x1000000, true, {8, 8, 8}, 0xFFFF55},
        {true, -1, nullptr, 0x8000, true, {5, 5, 5}, 0x7FEA},
        {false, 8, nullptr, 0x1000000, true, {8, 8, 8}, 0xFFFF55},
        {false, 5, nullptr, 0x8000, true, {5, 5, 5}, 0x7FEA},
        {false, -1, "5/6/5", 0x10000, true, {5, 6, 5}, 0xFFEA},
        {false, -1, nullptr, 0x1000000, false, {}, 0},
        {true, -1, nullptr, 256, false, {}, 0},
        {false, 9, nullptr, 0x1000000, false, {}, 0},
        {false, -1, "8/8", 0x1000000, false, {}, 0},
        {false, -1, "8/x/8", 0x1000000, false, {}, 0},
        {false, -1, "8/8/8/8", 0x1000000, false, {}, 0},
        {false, -1, "8/0/8", 0x1000000, false, {}, 0},
    };
    for (const Case& c : cases) {
        RgbLayout layout;
        const bool valid = rgbLayout(c.flag, c.bits, c.text, c.colours, layout);
        const std::string name = std::string(c.flag ? "flag" : "") + " bits " + std::to_string(c.bits) + " text " +
                                 (c.text == nullptr ? "none" : c.text) + " colours " + std::to_string(c.colours);
        // An assertion, not an expectation: a wrong verdict ends the test here, before a layout
        // that means nothing is compared.
        ASSERT_EQ(valid, c.valid) << name;
        if (!valid) continue;
        EXPECT_EQ(layout.red, c.layout.red) << name;
        EXPECT_EQ(layout.green, c.layout.green) << name;
        EXPECT_EQ(layout.blue, c.layout.blue) << name;
        // With 5/6/5, red 0xFF becomes 31, green 63 and blue 0x55 becomes 10, so the result is 31
        // << 11 | 63 << 5 | 10 = 0xFFEA.
        EXPECT_EQ(packedColour(0xFFFF55, layout), c.yellow) << name;
    }
}

}  // namespace
}  // namespace quenlix
