#include "terminal/screen_painter.hpp"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "tests/host/terminal_model.hpp"
#include "tests/host/terminfo_setup.hpp"
#include "tests/support/screen_file.hpp"

namespace quenlix {
namespace {

using test::ModelCell;
using test::TerminalModel;

// The terminal type of one case, set up for the case's length.
class Terminfo {
public:
    explicit Terminfo(const char* type) : ok_(test::setUpTerminfo(type)) {
        if (ok_) capabilities = TerminalCapabilities::fromTerminfo();
    }
    ~Terminfo() {
        if (ok_) test::endTerminfo();
    }
    bool ok() const { return ok_; }
    TerminalCapabilities capabilities;

private:
    bool ok_;
};

using Grid = Cell[screenRows][screenColumns];

// A screen of texts: {row from 1, column from 1, colour, text}.
struct Text {
    int row, column, colour;
    std::string text;
};

void draw(Grid& grid, const std::vector<Text>& texts) {
    fillGrid(grid);
    for (const Text& t : texts)
        for (std::size_t i = 0; i < t.text.size(); ++i)
            grid[t.row - 1][t.column - 1 + static_cast<int>(i)] = Cell{t.text[i], static_cast<std::uint8_t>(t.colour)};
}

// The PC's colours as its adapters show them.
constexpr unsigned pcRgbValues[16] = {
    0x000000, 0x0000AA, 0x00AA00, 0x00AAAA, 0xAA0000, 0xAA00AA, 0xAA5500, 0xAAAAAA,
    0x555555, 0x5555FF, 0x55FF55, 0x55FFFF, 0xFF5555, 0xFF55FF, 0xFFFF55, 0xFFFFFF,
};

// How a cell of PC colour pc must show under a scheme: the terminal's colour by name
// (ANSI's order is black, red, green, yellow, blue, magenta, cyan, white), bright as
// bright colours or as bold, the PC's own red, green and blue, or none.
ModelCell expected(char ch, int pc, ColourScheme scheme) {
    static constexpr int ansiOfPc[8] = {0, 4, 2, 6, 1, 5, 3, 7};
    const bool bright = pc >= 8;
    switch (scheme) {
        case ColourScheme::plain: return {ch, -1, -1, false};
        case ColourScheme::boldOnly: return {ch, -1, -1, bright};
        case ColourScheme::eight: return {ch, ansiOfPc[pc & 7], 0, bright};
        case ColourScheme::direct: return {ch, test::rgbColour(pcRgbValues[pc]), test::rgbColour(0), false};
        case ColourScheme::sixteen: break;
    }
    return {ch, ansiOfPc[pc & 7] + (bright ? 8 : 0), 0, false};
}

// Whether a colour the terminal shows is the one wanted: the same index, or red, green and
// blue each within a step of 255 (black and blue may be sent a step greener, where an
// entry would take their own numbers as palette indexes).
bool sameColour(int shown, int wanted) {
    if (shown < test::rgbColour(0) || wanted < test::rgbColour(0)) return shown == wanted;
    for (int shift : {16, 8, 0})
        if (std::abs(((shown >> shift) & 0xFF) - ((wanted >> shift) & 0xFF)) > 1) return false;
    return true;
}

// A screen of tests/screens as texts, one a cell that is not blank in colour 0.
std::vector<Text> modelTexts(const support::ModelScreen& screen) {
    std::vector<Text> texts;
    for (std::size_t r = 0; r < screen.text.size(); ++r)
        for (std::size_t c = 0; c < screen.text[r].size(); ++c)
            if (screen.text[r][c] != ' ' || screen.colours[r][c] != '0')
                texts.push_back({static_cast<int>(r + 1), static_cast<int>(c + 1),
                                 std::stoi(std::string(1, screen.colours[r][c]), nullptr, 16),
                                 std::string(1, screen.text[r][c])});
    return texts;
}

// The screens of a run, one after another: each of the sixteen colours, the title in two
// colourings, reports with texts of every length class, the screen cleared to the search
// line, and a screen whose last row is full to its last column.
std::vector<std::vector<Text>> runScreens() {
    const std::string full(80, 'w');
    auto report = [](const char* glyph, const char* offset, const std::string& text) {
        return modelTexts(support::modelScreen("report", "quenchip",
                                               {{{"offset", offset}, {"text", text}, {"glyph", glyph}}, {}, false}));
    };
    auto title = [](int titleColour, int clockColour) {
        return modelTexts(
            support::modelScreen("title", "quenchip", {{}, {{"title", titleColour}, {"clock", clockColour}}, false}));
    };
    const std::string long89(89, 'x');
    std::vector<Text> everyColour;
    for (int colour = 0; colour < 16; ++colour) everyColour.push_back({3, 1 + 2 * colour, colour, "#"});
    return {
        everyColour,
        title(10, 9),
        title(12, 3),
        report("-", "2762", "PTR u"),
        report("\\", "2769", "9RSD u"),
        report("/", "2B0A", "call16 with invalid stack"),
        report("|", "E000", long89),
        report("", "E100", std::string(80, 'y')),
        modelTexts(support::modelScreen("header", "quenchip", {{{"glyph", ""}}, {}, false})),
        {{1, 1, 8, "dark grey and spaces"}, {24, 1, 7, "Press a key..."}, {25, 1, 12, full}},
    };
}

struct PaintCase {
    const char* type;
    int rows, columns;
    bool lineFeedReturns;
    bool noColor;
    bool direct = false;  // the entry's setaf and setab take red, green and blue
};
void PrintTo(const PaintCase& c, std::ostream* os) {
    *os << c.type << " " << c.columns << "x" << c.rows << (c.lineFeedReturns ? " onlcr" : "")
        << (c.noColor ? " NO_COLOR" : "");
}

class PaintTest : public ::testing::TestWithParam<PaintCase> {};

// Every screen of a run painted in turn, each against the last: the terminal then shows
// exactly the cells inside it, in the scheme's colours, on black under a coloured scheme
// (blank cells too, where the terminal erases to its own background), and is never
// scrolled.
TEST_P(PaintTest, TheTerminalShowsEachScreen) {
    const PaintCase& c = GetParam();
    Terminfo terminfo(c.type);
    ASSERT_TRUE(terminfo.ok()) << c.type << " is not in the terminfo database";
    const TerminalCapabilities& caps = terminfo.capabilities;
    const ColourScheme scheme =
        ScreenPainter::usableScheme(caps, colourScheme(caps.colours, caps.directColours, c.noColor ? "1" : nullptr));
    if (c.direct && !c.noColor) {
        ASSERT_EQ(scheme, ColourScheme::direct) << c.type << " has direct colours";
    }
    TerminalOutput out(-1);
    ScreenPainter painter(caps, scheme, LineEnds{true, c.lineFeedReturns, true}, out);
    painter.setSize(c.rows, c.columns);
    TerminalModel model(c.rows, c.columns, caps.autoMargins, caps.wrapsLate, c.lineFeedReturns,
                        caps.erasesInBackground);
    const bool black = isColoured(scheme);
    const int blackBackground = expected('x', 0, scheme).bg;
    // A terminal that wraps at once and cannot stop wrapping keeps its bottom-right cell as
    // erased: black only where erased cells take the background colour.
    const bool cornerKept = caps.autoMargins && !caps.wrapsLate && (caps.autoMarginsOff == nullptr);

    painter.clear(true);
    int number = 0;
    for (const std::vector<Text>& texts : runScreens()) {
        ++number;
        Grid grid;
        draw(grid, texts);
        painter.paintAll(grid);
        model.feed(std::string(out.data(), out.size()));
        out.clear();
        for (int r = 0; r < painter.shownRows(); ++r) {
            for (int col = 0; col < painter.shownColumns(); ++col) {
                const Cell& want = grid[r][col];
                const ModelCell& shown = model.at(r, col);
                const bool corner = cornerKept && r == c.rows - 1 && col == c.columns - 1;
                const char ch = corner ? ' ' : want.ch;
                const std::string where = "screen " + std::to_string(number) + ", row " + std::to_string(r + 1) +
                                          ", column " + std::to_string(col + 1);
                ASSERT_EQ(shown.ch, ch) << where;
                if (ch == ' ') {
                    const bool blankBlack = black && (!corner || caps.erasesInBackground);
                    ASSERT_PRED2(sameColour, shown.bg, blankBlack ? blackBackground : -1)
                        << where << ": background of a blank cell";
                    continue;
                }
                const ModelCell colour = expected(ch, want.fg, scheme);
                ASSERT_PRED2(sameColour, shown.fg, colour.fg) << where << ", PC colour " << int{want.fg};
                ASSERT_PRED2(sameColour, shown.bg, colour.bg) << where;
                ASSERT_EQ(shown.bold, colour.bold) << where;
            }
        }
    }
    EXPECT_EQ(model.scrolls(), 0);
    EXPECT_EQ(model.unknown(), std::vector<std::string>{});
}

INSTANTIATE_TEST_SUITE_P(
    Terminals, PaintTest,
    ::testing::Values(
        PaintCase{"xterm-256color", 25, 80, true, false},
        PaintCase{"xterm-256color", 25, 80, false, false},
        PaintCase{"xterm-256color", 25, 80, true, true},
        PaintCase{"xterm-256color", 24, 80, true, false},
        PaintCase{"xterm-256color", 30, 100, true, false},
        PaintCase{"xterm-256color", 20, 60, true, false},
        PaintCase{"tmux-256color", 25, 80, true, false},
        PaintCase{"tmux-256color", 25, 80, true, true},
        PaintCase{"screen", 25, 80, true, false},
        PaintCase{"screen", 24, 80, false, false},
        PaintCase{"linux", 25, 80, true, false},
        PaintCase{"vt100", 24, 80, true, false},
        PaintCase{"vt100", 25, 80, false, false},
        PaintCase{"ansi", 25, 80, true, false},
        PaintCase{"cons25", 25, 80, true, false},
        // Every direct-colour entry of ncurses-term, each packing and indexing its own way.
        PaintCase{"xterm-direct", 25, 80, true, false, true},
        PaintCase{"xterm-direct", 25, 80, true, true, true},
        PaintCase{"xterm-direct2", 25, 80, true, false, true},
        PaintCase{"xterm-direct16", 25, 80, true, false, true},
        PaintCase{"xterm-direct256", 25, 80, true, false, true},
        PaintCase{"konsole-direct", 25, 80, true, false, true},
        PaintCase{"vte-direct", 25, 80, true, false, true},
        PaintCase{"kitty-direct", 25, 80, true, false, true},
        PaintCase{"alacritty-direct", 25, 80, true, false, true},
        PaintCase{"st-direct", 25, 80, true, false, true},
        PaintCase{"mintty-direct", 25, 80, true, false, true},
        PaintCase{"iterm2-direct", 25, 80, true, false, true},
        PaintCase{"tmux-direct", 25, 80, true, false, true},
        PaintCase{"mlterm-direct", 25, 80, true, false, true},
        PaintCase{"nsterm-direct", 25, 80, true, false, true},
        PaintCase{"vscode-direct", 25, 80, true, false, true}),
    [](const ::testing::TestParamInfo<PaintCase>& p) {
        std::string name = std::string(p.param.type) + "_" + std::to_string(p.param.columns) + "x" +
                           std::to_string(p.param.rows) + (p.param.lineFeedReturns ? "_onlcr" : "") +
                           (p.param.noColor ? "_no_color" : "");
        for (char& ch : name)
            if (ch == '-') ch = '_';
        return name;
    });

// The bytes of one change, on a terminal whose line feeds the output modes return: the
// cheapest of its ways each time.
struct ChangeCase {
    const char* name;
    std::vector<Text> before, after;
    std::string bytes;
    const char* type = "xterm-256color";
    bool noColor = false;
};
void PrintTo(const ChangeCase& c, std::ostream* os) { *os << c.name; }

class CheapestChangeTest : public ::testing::TestWithParam<ChangeCase> {};

TEST_P(CheapestChangeTest, SendsTheShortestBytes) {
    Terminfo terminfo(GetParam().type);
    ASSERT_TRUE(terminfo.ok());
    TerminalOutput out(-1);
    const ColourScheme scheme = GetParam().noColor ? ColourScheme::plain : ColourScheme::sixteen;
    ScreenPainter painter(terminfo.capabilities, scheme, LineEnds{true, true, true}, out);
    painter.setSize(25, 80);
    painter.clear(true);
    Grid grid;
    draw(grid, GetParam().before);
    painter.paintAll(grid);
    // Where the screen before leaves the cursor: past its last change.
    out.clear();
    draw(grid, GetParam().after);
    painter.paintAll(grid);
    EXPECT_EQ(std::string(out.data(), out.size()), GetParam().bytes);
}

TEST(ScreenPainterTest, PaintsOnlyTheCellsTheRecordNames) {
    // Cells outside the record's runs are taken to show as wanted: a change there is not
    // looked at, so a device sends only what the Console recorded.
    Terminfo terminfo("xterm-256color");
    ASSERT_TRUE(terminfo.ok());
    TerminalOutput out(-1);
    ScreenPainter painter(terminfo.capabilities, ColourScheme::sixteen, LineEnds{true, true, true}, out);
    painter.setSize(25, 80);
    painter.clear(true);
    Grid grid;
    draw(grid, {{3, 1, 7, "abcdef"}});
    painter.paintAll(grid);
    out.clear();
    draw(grid, {{3, 1, 7, "XbcdeY"}, {5, 1, 7, "Z"}});
    ScreenChanges changes;
    changes.note(2, 5, 5);
    painter.paint(grid, changes);
    EXPECT_EQ(std::string(out.data(), out.size()), "\bY");
}

INSTANTIATE_TEST_SUITE_P(
    Changes, CheapestChangeTest,
    ::testing::Values(
        ChangeCase{"nothing_changed", {{3, 1, 7, "same"}}, {{3, 1, 7, "same"}}, ""},
        ChangeCase{"on_at_the_cursor", {{3, 1, 7, "ab"}}, {{3, 1, 7, "abc"}}, "c"},
        ChangeCase{"through_a_cell_that_shows_the_same", {{3, 1, 7, "ab"}}, {{3, 1, 7, "ab x"}}, " x"},
        ChangeCase{"through_cells_in_the_colour_in_force", {{3, 1, 7, "abcd"}}, {{3, 1, 7, "abXdY"}},
                   "\b\bXdY"},
        ChangeCase{"colour_set_once_for_a_run", {{3, 1, 7, "ab"}}, {{3, 1, 7, "ab"}, {3, 3, 4, "R R"}},
                   "\x1b[31mR R"},
        ChangeCase{"next_row_by_a_line_feed", {{3, 1, 7, "ab"}}, {{3, 1, 7, "ab"}, {4, 1, 7, "c"}}, "\nc"},
        ChangeCase{"rows_below_by_line_feeds", {{3, 1, 7, "ab"}}, {{3, 1, 7, "ab"}, {5, 1, 7, "c"}}, "\n\nc"},
        ChangeCase{"row_below_in_the_same_column", {{3, 1, 7, "abcdefgh"}},
                   {{3, 1, 7, "abcdefgh"}, {4, 9, 7, "c"}}, "\x1b[4dc"},
        ChangeCase{"back_to_the_row_start", {{3, 1, 7, "abcdefghij"}}, {{3, 1, 7, "Xbcdefghij"}}, "\rX"},
        ChangeCase{"far_along_the_row", {{3, 1, 7, "a"}}, {{3, 1, 7, "a"}, {3, 60, 7, "b"}}, "\x1b[60Gb"},
        ChangeCase{"elsewhere_by_its_address", {{3, 1, 7, "a"}}, {{3, 1, 7, "a"}, {12, 40, 7, "b"}},
                   "\x1b[12;40Hb"},
        ChangeCase{"home", {{3, 1, 7, "ab"}}, {{1, 1, 7, "h"}, {3, 1, 7, "ab"}}, "\x1b[Hh"},
        ChangeCase{"the_rest_of_a_row_erased", {{3, 1, 7, "hello world"}}, {{3, 1, 7, "he"}}, "\rhe\x1b[K"},
        // tmux-256color's entry has no bce: its erased cells would not be black. (The row
        // before was written to its last column, where the cursor is not known.)
        ChangeCase{"spaces_on_black_where_erased_cells_are_not", {{3, 1, 7, "hello world"}}, {{3, 1, 7, "he"}},
                   "\x1b[3;3H         ", "tmux-256color"},
        ChangeCase{"erased_there_in_the_terminals_own_colours", {{3, 1, 7, "hello world"}}, {{3, 1, 7, "he"}},
                   "\rhe\x1b[K", "tmux-256color", true},
        ChangeCase{"a_few_cells_blanked_by_spaces", {{3, 1, 7, "hello"}}, {{3, 1, 7, "hel"}}, "\b\b  "}),
    [](const ::testing::TestParamInfo<ChangeCase>& p) { return std::string(p.param.name); });

}  // namespace
}  // namespace quenlix
