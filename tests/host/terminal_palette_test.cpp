#include "console/terminal/terminal_palette.hpp"

#include <gtest/gtest.h>

namespace quenlix {
namespace {

// The terminal colour that shows each PC colour by name: on 16 colours, then on 8.
struct PaletteCase {
    const char* name;
    TerminalColour sixteen;
    TerminalColour eight;
};

constexpr PaletteCase palette[16] = {
    {"black", {0, false}, {0, false}},       {"blue", {4, false}, {4, false}},
    {"green", {2, false}, {2, false}},       {"cyan", {6, false}, {6, false}},
    {"red", {1, false}, {1, false}},         {"magenta", {5, false}, {5, false}},
    {"brown", {3, false}, {3, false}},       {"light grey", {7, false}, {7, false}},
    {"dark grey", {8, false}, {0, true}},    {"light blue", {12, false}, {4, true}},
    {"light green", {10, false}, {2, true}}, {"light cyan", {14, false}, {6, true}},
    {"light red", {9, false}, {1, true}},    {"light magenta", {13, false}, {5, true}},
    {"yellow", {11, false}, {3, true}},      {"bright white", {15, false}, {7, true}},
};

TEST(TerminalPaletteTest, MapsEachPcColourByName) {
    for (int pc = 0; pc < 16; ++pc) {
        EXPECT_EQ(terminalColour(pc, 16), palette[pc].sixteen) << palette[pc].name;
        EXPECT_EQ(terminalColour(pc, 256), palette[pc].sixteen) << palette[pc].name;
        EXPECT_EQ(terminalColour(pc, 8), palette[pc].eight) << palette[pc].name;
    }
}

}  // namespace
}  // namespace quenlix
