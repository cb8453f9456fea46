/*
 * Checks the two steps from a terminal to the colours shown on it. colourScheme picks a scheme
 * from the terminal's colour count and the NO_COLOR value, and terminalColour maps a PC colour
 * from 0 to 15 under that scheme. One test walks a table through the four schemes; the other feeds
 * colourScheme pairs of inputs.
 */
#include "console/terminal/terminal_palette.hpp"

#include <gtest/gtest.h>

namespace quenlix {
namespace {

// The terminal colour that shows each PC colour by name: on 16 colours, on 8, and on a
// terminal without colours.
struct PaletteCase {
    const char* name;
    TerminalColour sixteen;
    TerminalColour eight;
    // The bold flag expected on a terminal without colours: clear for PC colours 0 to 7, set for 8
    // to 15.
    bool boldAlone;
};

// The index is the PC colour. PC and terminal numbers have bits 0 and 2 swapped, so PC 1 (blue) is
// terminal 4 and PC 6 (brown) is 3. Bit 3 marks the light half: PC 9 becomes 12 on sixteen
// colours, but 4 with the bold flag on eight.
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
        EXPECT_EQ(terminalColour(pc, ColourScheme::boldOnly), (TerminalColour{0, palette[pc].boldAlone, false}))
            << palette[pc].name;
        EXPECT_EQ(terminalColour(pc, ColourScheme::plain), (TerminalColour{0, false, false})) << palette[pc].name;
    }
}

struct SchemeCase {
    int terminalColours;
    const char* noColor;  // null: NO_COLOR is not set
    ColourScheme scheme;
};

TEST(TerminalPaletteTest, NoColorSetAndNotEmptyMeansThePlainSchemeOnAnyTerminal) {
    // An empty NO_COLOR counts as unset, while a non-empty value, even "0", wins over the colour
    // count.
    const SchemeCase cases[] = {
        {256, nullptr, ColourScheme::sixteen}, {16, nullptr, ColourScheme::sixteen}, {8, nullptr, ColourScheme::eight},
        {0, nullptr, ColourScheme::boldOnly},  {256, "", ColourScheme::sixteen},     {8, "", ColourScheme::eight},
        {256, "1", ColourScheme::plain},       {8, "yes", ColourScheme::plain},      {0, "0", ColourScheme::plain},
    };
    for (const SchemeCase& c : cases)
        EXPECT_EQ(colourScheme(c.terminalColours, c.noColor), c.scheme)
            << c.terminalColours << " colours, NO_COLOR " << (c.noColor == nullptr ? "unset" : c.noColor);
}

}  // namespace
}  // namespace quenlix
