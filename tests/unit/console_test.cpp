/*
 * Checks what a Console does to the screens its device is given, to the cursor, and to the keys
 * and clock readings it passes on. The shared fixture holds a TestDevice and a Console over it,
 * already in mode 8; a test moves the cursor, prints, and reads rows back from the last screen
 * presented. Rules with several edge cases, such as fitting and scrolling, run from tables of
 * cases. Requests out of range are made in a child process, because they end the program. The
 * hexadecimal, random number and rounding checks need no device.
 */
#include "console/console.hpp"

#include <gtest/gtest.h>

#include <cstdlib>
#include <ostream>
#include <random>
#include <string>

#include "support/test_device.hpp"

namespace quenlix {
namespace {

using support::colouredAs;
using support::padded;
using support::rowColours;
using support::rowText;
using support::TestDevice;

// "R<row>", appended: GCC 12, optimising, takes "R" + a string for an overlapping copy
// (-Wrestrict), which fails the optimised build.
std::string rowLabel(int row) {
    std::string label = "R";
    label += std::to_string(row);
    return label;
}

class ConsoleTest : public ::testing::Test {
protected:
    // This mode change is the first entry in device.modes and presents a first screen, so a test
    // may look at the last present before it has printed anything.
    ConsoleTest() { console.setScreenMode(8); }

    // Writes "R<row>" at column 1 of every row, in colour 2.
    void labelRows() {
        console.setForeground(2);
        for (int r = 1; r <= screenRows; ++r) {
            const std::string label = rowLabel(r);
            // Each row is reached by a cursor move, not by a line end: a line end on row 24 or 25
            // would scroll the labels already written.
            console.moveCursor(r, 1);
            console.printText(Text(label.data(), static_cast<std::uint16_t>(label.size())));
        }
    }

    std::string row(int r) const { return rowText(device.shown(), r); }
    void expectCursor(int r, int c) const {
        // The column may be 81: after column 80 is written the cursor waits there, although
        // moveCursor refuses 81 as a target.
        EXPECT_EQ(console.cursorRow(), r);
        EXPECT_EQ(console.cursorColumn(), c);
    }

    // Declared before the console, which is constructed with it: members are built in this order
    // and destroyed in reverse, so the device outlives the console.
    TestDevice device;
    Console console{device};
};

// The length is cut to 16 bits, so the string must stay below 65536 characters; the longest here
// has 100. A temporary argument lives to the end of the full expression, which covers the print
// call it is passed to.
Text textOf(const std::string& s) { return Text(s.data(), static_cast<std::uint16_t>(s.size())); }

TEST_F(ConsoleTest, ModeChangeClearsHomesAndSetsTheModesForeground) {
    labelRows();
    console.moveCursor(7, 9);
    console.setScreenMode(0);
    EXPECT_EQ(device.shown().mode, 0);
    // The 8 comes from the fixture's constructor, the 0 from this test.
    EXPECT_EQ(device.modes, (std::vector<int>{8, 0}));
    for (int r = 1; r <= screenRows; ++r) EXPECT_EQ(row(r), padded("")) << "row " << r;
    expectCursor(1, 1);
    // labelRows left the foreground at 2, so 7 here and 15 below can only come from the mode
    // changes.
    EXPECT_EQ(console.foreground(), 7);
    console.setScreenMode(8);
    EXPECT_EQ(console.foreground(), 15);
}

TEST_F(ConsoleTest, ClearScreenBlanksEveryRowAndHomesTheCursor) {
    labelRows();
    console.clearScreen();
    for (int r = 1; r <= screenRows; ++r) EXPECT_EQ(row(r), padded("")) << "row " << r;
    expectCursor(1, 1);
}

TEST_F(ConsoleTest, TextTakesTheForegroundOnBlack) {
    console.moveCursor(3, 5);
    console.setForeground(12);
    console.printText("abc");
    console.setForeground(1);
    console.printText("de");
    EXPECT_EQ(row(3), padded("    abcde"));
    // Columns 1 to 4 were never written and count as colour 0; then three cells of colour 12 (C)
    // and two of colour 1, and 71 blank cells make up the 80. The cursor ends at 5 + 3 + 2 = 10.
    EXPECT_EQ(rowColours(device.shown(), 3), std::string(4, '0') + "CCC11" + std::string(71, '0'));
    expectCursor(3, 10);
}

// Where an item lands: start column, length, and the rows and columns it ends on.
struct FitCase {
    int startColumn;
    int length;
    int firstRow, firstColumn;  // where its first character goes
    int endRow, endColumn;      // cursor afterwards
};
// GoogleTest finds this by the argument's type and prints a failing case with it instead of its
// raw bytes, so it has to stay in the namespace of FitCase.
void PrintTo(const FitCase& c, std::ostream* os) { *os << "column " << c.startColumn << ", length " << c.length; }

class FitTest : public ConsoleTest, public ::testing::WithParamInterface<FitCase> {};

TEST_P(FitTest, AnItemThatDoesNotFitMovesWholeToTheNextRow) {
    const FitCase& c = GetParam();
    console.moveCursor(10, c.startColumn);
    std::string text;
    // The letters repeat after 26, and the first is 'a', which is what the test looks for at the
    // place where the item should begin.
    for (int i = 0; i < c.length; ++i) text += static_cast<char>('a' + i % 26);
    console.printText(textOf(text));
    EXPECT_EQ(device.shown().at(c.firstRow, c.firstColumn).ch, 'a');
    // Row 10 was blank before the print, so one letter left there would show that the item was
    // split instead of moved whole.
    if (c.firstRow != 10) {
        EXPECT_EQ(row(10), padded("")) << "nothing is left on the row it left";
    }
    expectCursor(c.endRow, c.endColumn);
}

// The places left on a row are 81 minus the start column: 79 from column 2, so 80 characters move
// to row 11 and fill it. With 100, row 11 takes 80 and row 12 the other 20, which leaves the
// cursor at column 21. From column 1 a move would gain nothing, so the text wraps where it is.
INSTANTIATE_TEST_SUITE_P(Console, FitTest,
    ::testing::Values(
        FitCase{1, 80, 10, 1, 10, 81},    // a full row from column 1 waits past its end
        FitCase{1, 100, 10, 1, 11, 21},   // from column 1 a long text wraps, never moves
        FitCase{2, 79, 10, 2, 10, 81},    // exactly the places left
        FitCase{2, 80, 11, 1, 11, 81},    // one more than the places left
        FitCase{2, 100, 11, 1, 12, 21},   // moved whole, then wraps
        FitCase{80, 1, 10, 80, 10, 81},
        FitCase{80, 2, 11, 1, 11, 3}),
    [](const auto& p) { return "column" + std::to_string(p.param.startColumn) + "Length" + std::to_string(p.param.length); });

TEST_F(ConsoleTest, WritingPastColumn80EndsTheLineBeforeTheNextCharacter) {
    console.moveCursor(4, 1);
    console.printText(textOf(std::string(80, 'x')));
    expectCursor(4, 81);
    console.printText("");  // an empty item fits anywhere and changes nothing
    expectCursor(4, 81);
    // No place is left at column 81, so the pending row end happens now: the character goes to row
    // 5, column 1, and the cursor to column 2.
    console.printText("y");
    EXPECT_EQ(row(5), padded("y"));
    expectCursor(5, 2);
}

// If the row ended as soon as column 80 was filled, the line end of printLine would move down a
// second time, and "next" would land on row 6 with row 5 empty.
TEST_F(ConsoleTest, An80CharacterLineMovesDownWithoutAnEmptyRow) {
    console.moveCursor(4, 1);
    console.printLine(textOf(std::string(80, 'x')));
    expectCursor(5, 1);
    console.printLine("next");
    EXPECT_EQ(row(5), padded("next"));
}

TEST_F(ConsoleTest, LineEndErasesNothing) {
    console.moveCursor(6, 1);
    console.printText("keep this row");
    console.moveCursor(5, 1);
    // The first line end goes from row 5 to row 6, which holds the text, and the second leaves
    // that row for row 7; neither may blank the row it enters or leaves.
    console.printLine("");
    console.printLine("");
    EXPECT_EQ(row(6), padded("keep this row"));
    expectCursor(7, 1);
}

struct ScrollCase {
    const char* name;
    int fromRow;
};
void PrintTo(const ScrollCase& c, std::ostream* os) { *os << c.name; }

class ScrollTest : public ConsoleTest, public ::testing::WithParamInterface<ScrollCase> {};

TEST_P(ScrollTest, LineEndFromTheLastTwoRowsScrollsRows1To24Only) {
    labelRows();
    console.moveCursor(GetParam().fromRow, 70);
    console.printLine("");
    // Each row takes the label from the row below it, so row 1 shows R2 and row 23 shows R24.
    // Starting from row 25 gives the same result as starting from row 24.
    for (int r = 1; r <= 23; ++r) EXPECT_EQ(row(r), padded(rowLabel(r + 1))) << "row " << r;
    EXPECT_EQ(row(24), padded("")) << "row 24 comes in blank";
    EXPECT_EQ(row(25), padded("R25")) << "row 25 never scrolls";
    EXPECT_EQ(rowColours(device.shown(), 25), colouredAs("R25", '2'));
    expectCursor(24, 1);
}

INSTANTIATE_TEST_SUITE_P(Console, ScrollTest, ::testing::Values(ScrollCase{"row24", 24}, ScrollCase{"row25", 25}),
                         [](const auto& p) { return std::string(p.param.name); });

TEST_F(ConsoleTest, TextWrappingOffRow25ContinuesOnRow24) {
    console.moveCursor(25, 1);
    // The 84 characters start at column 1, so they wrap instead of moving whole: 80 fill row 25
    // and the last 4 go to row 24, leaving the cursor at column 5.
    console.printText(textOf(std::string(80, 'z') + "tail"));
    EXPECT_EQ(row(25), padded(std::string(80, 'z')));
    EXPECT_EQ(row(24), padded("tail"));
    expectCursor(24, 5);
}

TEST_F(ConsoleTest, TheCreditRowWrittenWithoutALineEndDoesNotScroll) {
    labelRows();
    console.moveCursor(25, 1);
    console.printText(textOf(std::string(80, 'c')));
    // A scroll would have brought R2 here. The cursor only waits past column 80 of row 25; a
    // further character or a line end is what would move it on.
    EXPECT_EQ(row(1), padded("R1"));
    EXPECT_EQ(row(25), padded(std::string(80, 'c')));
}

TEST_F(ConsoleTest, ChangedRowsAreMarkedForTheDevice) {
    EXPECT_EQ(device.presentedRows.back(), allRows) << "a mode change redraws everything";
    console.moveCursor(7, 1);
    console.printText(textOf(std::string(81, 'w')));  // wraps from row 7 onto row 8
    EXPECT_EQ(device.presentedRows.back(), rowBit(7) | rowBit(8));
    console.moveCursor(25, 1);
    console.printLine("x");
    EXPECT_EQ(device.presentedRows.back(), allRows) << "row 25 written, rows 1 to 24 scrolled";
    console.moveCursor(3, 1);
    console.printLine("");
    // The 0 also shows that the line end was presented: otherwise back() would still give allRows
    // from the step before.
    EXPECT_EQ(device.presentedRows.back(), 0u) << "a line end alone changes no row";
    console.moveCursor(3, 1);
    console.printText("x");
    console.moveCursor(3, 1);
    console.printText("x");
    EXPECT_EQ(device.presentedRows.back(), 0u) << "a cell written again as it was changes no row";
    console.clearScreen();
    // The scroll moved the texts of rows 7 and 8 up to rows 6 and 7. Row 3 holds the "x" written
    // since, and row 25 kept its own.
    EXPECT_EQ(device.presentedRows.back(), rowBit(3) | rowBit(6) | rowBit(7) | rowBit(25))
        << "a clear erases the rows that held a text";
    console.clearScreen();
    EXPECT_EQ(device.presentedRows.back(), 0u);
}

TEST_F(ConsoleTest, TheRecordOfChangesBringsTheLastScreenToTheNext) {
    // Writes, wraps, line ends, scrolls and clears at random: the screen presented before,
    // its erased rows blanked and then its runs copied from the next, is the next screen;
    // every row noted blank is.
    std::mt19937 random(1723);
    for (int step = 0; step < 4000; ++step) {
        // Of the 16 rolls, 0 clears, 1 to 3 move the cursor, 4 to 9 print a text and 10 to 15
        // print a line, so three steps in four write.
        const auto roll = random() % 16;
        if (roll == 0) {
            console.clearScreen();
        } else if (roll < 4) {
            console.moveCursor(static_cast<int>(random() % 25) + 1, static_cast<int>(random() % 80) + 1);
        } else {
            // Lengths run from 0 to 89, which covers empty items as well as texts longer than a
            // row.
            const std::string text(random() % 90, static_cast<char>('a' + random() % 26));
            console.setForeground(static_cast<int>(random() % 16));
            if (roll < 10)
                console.printText(textOf(text));
            else
                console.printLine(textOf(text));
        }
        const auto count = device.presented.size();
        // A comparison needs a screen before and a screen after, and only the last two presented
        // are used.
        if (count < 2) continue;
        Screen rebuilt = device.presented[count - 2];
        const Screen& after = device.presented[count - 1];
        const ScreenChanges& changes = device.presentedChanges[count - 1];
        for (int r = 0; r < screenRows; ++r) {
            // Bit r, counted from 0, stands for row r + 1. The blanking comes before the copy
            // because a row may be both erased and written; the other order would wipe the run
            // just copied.
            if ((changes.erased & (1u << r)) != 0) fillRow(rebuilt.cells[r]);
            if ((changes.runs & (1u << r)) == 0) continue;
            // The run's ends index the cells below, so a bad range has to stop the test before the
            // copy; both ends are included in the run.
            ASSERT_TRUE(0 <= changes.first[r] && changes.first[r] <= changes.last[r] && changes.last[r] < screenColumns)
                << "step " << step << ": row " << r + 1 << " run " << int{changes.first[r]} << " to "
                << int{changes.last[r]};
            for (int c = changes.first[r]; c <= changes.last[r]; ++c) rebuilt.cells[r][c] = after.cells[r][c];
        }
        for (int r = 0; r < screenRows; ++r)
            for (int c = 0; c < screenColumns; ++c) {
                // The blank note is checked against the new screen itself, since the rebuilding
                // above does not use it.
                if ((changes.blank & (1u << r)) != 0) {
                    ASSERT_EQ(after.cells[r][c], blankCell) << "step " << step << ": row " << r + 1 << " noted blank";
                }
                ASSERT_EQ(rebuilt.cells[r][c], after.cells[r][c])
                    << "step " << step << ": row " << r + 1 << " column " << c + 1 << " not in the record";
            }
    }
}

struct NumberCase {
    std::int16_t value;
    const char* shown;
};
void PrintTo(const NumberCase& c, std::ostream* os) { *os << c.value; }

class PrintNumberTest : public ConsoleTest, public ::testing::WithParamInterface<NumberCase> {};

TEST_P(PrintNumberTest, SignPlaceDigitsAndASpaceThenALineEnd) {
    console.moveCursor(12, 1);
    console.setForeground(3);
    console.printNumber(GetParam().value);
    const std::string shown = GetParam().shown;
    EXPECT_EQ(row(12), padded(shown));
    // The text check cannot see a missing trailing space, because padded fills the row with spaces
    // anyway. The colour check can: printed spaces carry colour 3, while cells never written give
    // 0.
    EXPECT_EQ(rowColours(device.shown(), 12), colouredAs(shown, '3'));
    expectCursor(13, 1);
}

// The limits of a 16-bit number are included; abs works on int, so -32768 gives 32768 without
// overflow. The sign is spelt "minus" because test names may not contain a dash.
INSTANTIATE_TEST_SUITE_P(Console, PrintNumberTest,
    ::testing::Values(NumberCase{12, " 12 "}, NumberCase{-5, "-5 "}, NumberCase{0, " 0 "},
                      NumberCase{100, " 100 "}, NumberCase{32767, " 32767 "}, NumberCase{-32768, "-32768 "}),
    [](const auto& p) { return (p.param.value < 0 ? "minus" : "") + std::to_string(std::abs(p.param.value)); });

TEST_F(ConsoleTest, PrintNumberIsOneItemForTheFitRule) {
    console.moveCursor(12, 78);
    console.printNumber(100);  // " 100 " needs 5 places; 3 are left
    EXPECT_EQ(row(12), padded(""));
    EXPECT_EQ(row(13), padded(" 100 "));
    // The item moved to row 13, and the line end that follows it leaves the cursor on row 14.
    expectCursor(14, 1);
}

TEST(HexText, UpperCaseDigitsWithoutLeadingZeros) {
    const struct {
        std::uint32_t value;
        const char* digits;
    } cases[] = {{0, "0"}, {10, "A"}, {0xFFFF, "FFFF"}, {0x10000, "10000"}, {100, "64"}, {0xFFFFFFFFu, "FFFFFFFF"}};
    for (const auto& c : cases) {
        const HexText hex = hexText(c.value);
        // The string is built from the given length, so no terminating zero is relied on. Zero
        // still gives one digit, and the largest 32-bit value gives eight.
        EXPECT_EQ(std::string(hex.digits, hex.length), c.digits) << c.value;
    }
}

TEST(RandomSource, FixedSequenceFromTheSameStartEveryTime) {
    RandomSource a;
    RandomSource b;
    const double expected[] = {0.7055475, 0.5334240, 0.5795186};
    for (double e : expected) {
        // The sources are drawn from in turn; if they shared a state, b would get the number after
        // a's instead of the same one.
        const UnitFraction r = a.next();
        // The numerator counts steps of 1/2^24, about 6e-8. The expected values have seven
        // decimals, so the tolerance is half a unit of the last one.
        EXPECT_NEAR(r.numerator / 16777216.0, e, 5e-8);
        EXPECT_EQ(b.next().numerator, r.numerator);
    }
}

TEST(UnitFraction, ScaledFloorIsExactAtTheEdges) {
    EXPECT_EQ(UnitFraction{0}.scaledFloor(14), 0u);
    // 14 x (2^24 - 1) / 2^24 is just below 14, so even the largest fraction gives a result under
    // the scale.
    EXPECT_EQ(UnitFraction{0xFFFFFF}.scaledFloor(14), 13u);
    // 14 s falls just below 9 x 2^24; single-precision arithmetic rounds that product up to 9.
    EXPECT_EQ(UnitFraction{10785353}.scaledFloor(14), 8u);
}

TEST(RoundedSeconds, HalvesGoToTheEvenNeighbour) {
    const struct {
        std::uint32_t hundredths;
        std::uint32_t seconds;
    } cases[] = {{0, 0},   {49, 0},  {50, 0},          {51, 1},          {150, 2},
                 {250, 2}, {251, 3}, {8639949, 86399}, {8639950, 86400}, {8639999, 86400}};
    // 50 hundredths lie halfway between 0 and 1 and go to 0, while 150 go to 2. At the end of the
    // day 86399.5 goes to the even 86400, so the result can be one more than the day's last
    // second.
    for (const auto& c : cases) EXPECT_EQ(roundedSeconds(ClockTime{c.hundredths}), c.seconds) << c.hundredths;
}

TEST_F(ConsoleTest, KeysAreTakenWholeAndTheScreenIsPresentedBeforeAWait) {
    device.queueExtendedKey(0x48);
    device.queueKey('q');
    device.queueExtendedKey(0x3B);
    const Key arrow = console.pollKey();
    EXPECT_EQ(arrow.length, 2);
    EXPECT_EQ(arrow.codes[0], 0);
    EXPECT_EQ(arrow.codes[1], 0x48);
    const Key plain = console.pollKey();
    EXPECT_EQ(plain.length, 1);
    EXPECT_EQ(plain.codes[0], 'q');
    console.moveCursor(1, 1);
    console.printText("shown");
    // The third key must still be queued here, because TestDevice aborts on a wait with no key
    // unless answerEveryWait is set.
    EXPECT_EQ(console.waitKey(), 0) << "a key without a character gives a zero character";
    ASSERT_EQ(device.waitScreens.size(), 1u);
    EXPECT_EQ(rowText(device.waitScreens[0], 1), padded("shown"));
    EXPECT_EQ(console.pollKey().length, 0) << "nothing of the two-code key is left";
}

TEST_F(ConsoleTest, ClockIsTheDevicesTimeOfDay) {
    device.clock = ClockTime{4321};
    EXPECT_EQ(console.clockSeconds().hundredths, 4321u);
}

struct RefusedCase {
    const char* name;
    // A plain function pointer is enough because the lambdas in the table capture nothing.
    void (*request)(Console&);
    // This is matched as a regular expression against what the child writes to stderr, hence the
    // escaped parentheses in the table.
    const char* report;
};
void PrintTo(const RefusedCase& c, std::ostream* os) { *os << c.name; }

class RefusedRequestTest : public ::testing::TestWithParam<RefusedCase> {};

TEST_P(RefusedRequestTest, EndsTheProgramWithAReportThatNamesTheRequest) {
    // In this style the child runs the test program afresh up to the statement below, instead of
    // going on from a bare fork.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // The device and console are built inside the statement, so they exist in the child. A request
    // that returned normally would fail the test, as the child would not have exited with code 3.
    EXPECT_EXIT(
        {
            TestDevice device;
            Console console(device);
            console.setScreenMode(8);
            GetParam().request(console);
        },
        ::testing::ExitedWithCode(3), GetParam().report);
}

// The values lie just outside rows 1 to 25, columns 1 to 80 and colours 0 to 15. Column 81 is
// refused although the cursor may wait there after a full row.
INSTANTIATE_TEST_SUITE_P(
    Console, RefusedRequestTest,
    ::testing::Values(
        RefusedCase{"row0", [](Console& c) { c.moveCursor(0, 1); }, "moveCursor \\(row, column\\) 0, 1"},
        RefusedCase{"row26", [](Console& c) { c.moveCursor(26, 1); }, "moveCursor \\(row, column\\) 26, 1"},
        RefusedCase{"column0", [](Console& c) { c.moveCursor(1, 0); }, "moveCursor \\(row, column\\) 1, 0"},
        RefusedCase{"column81", [](Console& c) { c.moveCursor(3, 81); }, "moveCursor \\(row, column\\) 3, 81"},
        RefusedCase{"colourMinus1", [](Console& c) { c.setForeground(-1); }, "setForeground -1"},
        RefusedCase{"colour16", [](Console& c) { c.setForeground(16); }, "setForeground 16"},
        RefusedCase{"mode3", [](Console& c) { c.setScreenMode(3); }, "setScreenMode 3"}),
    [](const auto& p) { return std::string(p.param.name); });

}  // namespace
}  // namespace quenlix
