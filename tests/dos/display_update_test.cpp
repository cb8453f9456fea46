// The BIOS device's update plan (display_update.hpp) against a display model written here:
// what each erase and write leaves on a grid of cells as they look, and which calls a
// present makes.
#include <gtest/gtest.h>

#include <memory>
#include <random>
#include <string>
#include <vector>

#include "dos/bios/display_update.hpp"

namespace quenlix {
namespace {

struct Call {
    char kind;  // 'e' erase, 'w' write
    int row, column, lastRow, lastColumn;
    bool operator==(const Call&) const = default;
};

std::string describe(const std::vector<Call>& calls) {
    std::string out;
    for (const Call& c : calls)
        out += std::string(1, c.kind) + "(" + std::to_string(c.row) + "," + std::to_string(c.column) + "-" +
               std::to_string(c.lastRow) + "," + std::to_string(c.lastColumn) + ") ";
    return out;
}

// A display whose cells keep only how they look: in graphics a space or a black character
// draws no pixel, in text mode every cell shows its attribute.
class ModelDisplay {
public:
    explicit ModelDisplay(bool graphics) : graphics_(graphics) { fillGrid(looks); }

    bool blanks(Cell cell) const { return graphics_ ? cell.ch == ' ' || cell.fg == 0 : cell == blankCell; }
    Cell look(Cell cell) const { return blanks(cell) ? blankCell : cell; }
    int firstDifference(const Cell* a, const Cell* b, int count) const {
        int i = 0;
        while (i < count && a[i] == b[i]) ++i;
        return i;
    }
    void erase(int top, int left, int bottom, int right) {
        EXPECT_TRUE(0 <= top && top <= bottom && bottom < screenRows && 0 <= left && left <= right &&
                    right < screenColumns)
            << "erase " << top << "," << left << "-" << bottom << "," << right;
        calls.push_back({'e', top, left, bottom, right});
        for (int r = top; r <= bottom; ++r)
            for (int c = left; c <= right; ++c) looks[r][c] = blankCell;
    }
    void writeOne(int row, int column, const Cell* cell) { write(row, column, cell, 1, false); }
    void write(int row, int column, const Cell* cells, int count, bool overBlank) {
        EXPECT_GT(count, 0);
        for (int i = 0; overBlank && i < count; ++i)
            EXPECT_EQ(looks[row][column + i], blankCell)
                << "a write said over blank cells where one shows, row " << row;
        EXPECT_LE(column + count, screenColumns);
        calls.push_back({'w', row, column, row, column + count - 1});
        for (int i = 0; i < count; ++i) {
            EXPECT_FALSE(blanks(cells[i]))
                << "a write to a cell that shows nothing, row " << row << " column " << column + i;
            EXPECT_FALSE(looks[row][column + i] == cells[i]) << "a cell written again as it looks, row " << row;
            looks[row][column + i] = cells[i];
        }
    }

    Cell looks[screenRows][screenColumns];
    std::vector<Call> calls;

private:
    bool graphics_;
};

class DisplayUpdateTest : public ::testing::Test {
protected:
    void start(bool graphics) {
        display = std::make_unique<ModelDisplay>(graphics);
        shown.reset();
        screen = Screen{};
        fillGrid(screen.cells);
    }
    // With hinted, the screen's column hint follows the writes as the Console keeps it;
    // otherwise it always says whole rows.
    void put(int row, int column, const std::string& text, std::uint8_t fg) {
        for (std::size_t i = 0; i < text.size(); ++i)
            screen.cells[row][static_cast<std::size_t>(column) + i] = Cell{text[i], fg};
        changed |= rowBit(row + 1);
        screen.blankRows &= ~rowBit(row + 1);
        if (!hinted) return;
        if (column < screen.changedFrom) screen.changedFrom = static_cast<std::int8_t>(column);
        const int last = column + static_cast<int>(text.size()) - 1;
        if (last > screen.changedTo) screen.changedTo = static_cast<std::int8_t>(last);
    }
    void wholeRows() {
        screen.changedFrom = 0;
        screen.changedTo = screenColumns - 1;
    }
    // Row r blanked, as the Console notes a blanked row.
    void blankRow(int r) {
        fillRow(screen.cells[r]);
        screen.blankRows |= rowBit(r + 1);
    }
    void clear() {
        fillGrid(screen.cells);
        screen.blankRows = allRows;
        changed = allRows;
        wholeRows();
    }
    // One present; returns its calls and checks the display shows the model.
    std::vector<Call> present() {
        display->calls.clear();
        updateDisplay(*display, shown, screen, changed);
        changed = 0;
        if (hinted) {
            screen.changedFrom = screenColumns;
            screen.changedTo = -1;
        }
        for (int r = 0; r < screenRows; ++r)
            for (int c = 0; c < screenColumns; ++c)
                EXPECT_EQ(display->looks[r][c], display->look(screen.cells[r][c])) << "row " << r << " column " << c;
        return display->calls;
    }

    std::unique_ptr<ModelDisplay> display;
    ShownCells shown;
    Screen screen;
    std::uint32_t changed = 0;
    bool hinted = false;
};

TEST_F(DisplayUpdateTest, ACharacterCallGoesOnlyToCellsThatAreToShowOne) {
    struct Case {
        bool graphics;
        std::vector<Call> calls;
    };
    // A word, a space in the same colour, another word: the space is drawn only where its
    // attribute shows.
    const Case cases[] = {
        {true, {{'w', 3, 0, 3, 6}, {'w', 3, 8, 3, 12}}},
        {false, {{'w', 3, 0, 3, 12}}},
    };
    for (const Case& c : cases) {
        start(c.graphics);
        put(3, 0, "Message found", 4);
        EXPECT_EQ(present(), c.calls) << (c.graphics ? "graphics: " : "text: ") << describe(display->calls);
        // The same again changes nothing.
        put(3, 0, "Message found", 4);
        EXPECT_EQ(present(), std::vector<Call>{});
    }
}

TEST_F(DisplayUpdateTest, AClearedScreenIsOneEraseOfTheRowsThatShowedSomething) {
    start(true);
    put(0, 0, "|", 15);
    put(1, 0, "Searching the ROM-BIOS for messages...", 15);
    put(3, 0, "Message found at chip segment/offset:", 4);
    put(8, 0, " a message of seventy characters and a few more, to reach column seventy", 14);
    put(16, 0, "Press a key", 7);
    present();
    clear();
    EXPECT_EQ(present(), (std::vector<Call>{{'e', 0, 0, 16, 79}})) << describe(display->calls);
    // Nothing shows now: a second clear calls nothing.
    clear();
    EXPECT_EQ(present(), std::vector<Call>{});
}

TEST_F(DisplayUpdateTest, RowsThatStillShowSomethingSplitTheErase) {
    start(true);
    put(2, 10, "one", 3);
    put(4, 5, "two", 3);
    put(6, 0, "three", 3);
    present();
    blankRow(2);
    blankRow(6);
    changed = rowBit(3) | rowBit(5) | rowBit(7);  // row 4 (index 4) is marked but unchanged
    EXPECT_EQ(present(), (std::vector<Call>{{'e', 2, 0, 2, 79}, {'e', 6, 0, 6, 79}})) << describe(display->calls);
}

TEST_F(DisplayUpdateTest, ShorterTextOverLongerRewritesWhatDiffersAndErasesTheRest) {
    start(true);
    put(5, 0, "***F000:1F39***", 4);
    present();
    blankRow(5);
    put(5, 0, "***F000:A***", 4);
    EXPECT_EQ(present(), (std::vector<Call>{{'w', 5, 8, 5, 11}, {'e', 5, 12, 5, 14}})) << describe(display->calls);
}

TEST_F(DisplayUpdateTest, AFrameThatChangesOneCellTouchesThatCellAlone) {
    // The walk's glyph over a report line's row: drawn, replaced, then blanked.
    hinted = true;
    start(true);
    put(0, 0, "|", 15);
    put(0, 10, "Searching", 15);
    present();
    put(0, 0, "/", 15);
    EXPECT_EQ(present(), (std::vector<Call>{{'w', 0, 0, 0, 0}})) << describe(display->calls);
    put(0, 0, " ", 15);
    EXPECT_EQ(present(), (std::vector<Call>{{'e', 0, 0, 0, 0}})) << describe(display->calls);
    put(0, 0, " ", 4);  // a space in another colour still shows nothing
    EXPECT_EQ(present(), std::vector<Call>{});
}

TEST_F(DisplayUpdateTest, RandomScreensInBothModesAlwaysEndAsTheModelLooks) {
    // Texts, colours (black among them), clears and scrolls at random, with and without
    // the column hint; present() checks the display after each, and the model display
    // every call.
    std::mt19937 random(20261222);
    for (int run = 0; run < 4; ++run) {
        const bool graphics = run % 2 == 0;
        hinted = run >= 2;
        start(graphics);
        for (int step = 0; step < 3000; ++step) {
            const int what = static_cast<int>(random() % 20);
            if (what == 0) {
                clear();
            } else if (what == 1) {
                for (int r = 0; r < screenRows - 2; ++r)
                    for (int c = 0; c < screenColumns; ++c) screen.cells[r][c] = screen.cells[r + 1][c];
                const std::uint32_t scrolled = firstRows(screenRows - 1);
                screen.blankRows =
                    (screen.blankRows & ~scrolled) | ((screen.blankRows >> 1) & firstRows(screenRows - 2));
                blankRow(screenRows - 2);
                changed |= scrolled;
                wholeRows();
            } else {
                const int row = static_cast<int>(random() % screenRows);
                const int column = static_cast<int>(random() % screenColumns);
                std::string text;
                const int length = 1 + static_cast<int>(random() % static_cast<unsigned>(screenColumns - column));
                for (int i = 0; i < length; ++i) text += " ab |/-\\"[random() % 8];
                put(row, column, text, static_cast<std::uint8_t>(random() % 16));
            }
            if (random() % 3 == 0) present();
            if (HasFailure())
                FAIL() << (graphics ? "graphics" : "text") << (hinted ? ", hinted" : "") << ", step " << step;
        }
    }
}

}  // namespace
}  // namespace quenlix
