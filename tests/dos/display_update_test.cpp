// The BIOS device's update plan (display_update.hpp) against a display model written here:
// what each erase and write leaves on a grid of cells as they look, and which calls a
// present of a record of changes makes.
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
    void erase(int top, int bottom) {
        EXPECT_TRUE(0 <= top && top <= bottom && bottom < screenRows) << "erase " << top << "-" << bottom;
        calls.push_back({'e', top, 0, bottom, screenColumns - 1});
        for (int r = top; r <= bottom; ++r) fillRow(looks[r]);
    }
    void writeOne(int row, int column, const Cell* cell) { write(row, column, cell, 1, false); }
    bool write(int row, int column, const Cell* cells, int count, bool overBlank) {
        EXPECT_GT(count, 0);
        EXPECT_LE(column + count, screenColumns);
        for (int c = 0; overBlank && c < screenColumns; ++c)
            EXPECT_EQ(looks[row][c], blankCell) << "a write said over a blank row where a cell shows, row " << row;
        calls.push_back({'w', row, column, row, column + count - 1});
        bool shows = false;
        for (int i = 0; i < count; ++i) {
            looks[row][column + i] = look(cells[i]);
            shows = shows || !blanks(cells[i]);
        }
        return shows;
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
        shownBlank = allRows;
        screen = Screen{};
        changes = ScreenChanges{};
    }
    // Writes text, recording the cells that change as the Console does.
    void put(int row, int column, const std::string& text, std::uint8_t fg) {
        for (std::size_t i = 0; i < text.size(); ++i) {
            const int c = column + static_cast<int>(i);
            const Cell cell{text[i], fg};
            if (screen.cells[row][c] == cell) continue;
            screen.cells[row][c] = cell;
            changes.note(row, c, c);
        }
    }
    // Row r blanked, as the Console records a clear.
    void blankRow(int r) {
        fillRow(screen.cells[r]);
        changes.erased |= 1u << r;
        changes.runs &= ~(1u << r);
    }
    void clear() {
        for (int r = 0; r < screenRows; ++r) blankRow(r);
    }
    // One present; returns its calls and checks the display shows the model.
    std::vector<Call> present() {
        display->calls.clear();
        updateDisplay(*display, shownBlank, screen, changes);
        changes.erased = 0;
        changes.runs = 0;
        for (int r = 0; r < screenRows; ++r)
            for (int c = 0; c < screenColumns; ++c)
                EXPECT_EQ(display->looks[r][c], display->look(screen.cells[r][c])) << "row " << r << " column " << c;
        return display->calls;
    }

    std::unique_ptr<ModelDisplay> display;
    std::uint32_t shownBlank = allRows;
    Screen screen;
    ScreenChanges changes;
};

TEST_F(DisplayUpdateTest, EachRunOfChangedCellsIsOneWrite) {
    for (const bool graphics : {true, false}) {
        start(graphics);
        put(3, 0, "Message found", 4);
        EXPECT_EQ(present(), (std::vector<Call>{{'w', 3, 0, 3, 12}})) << describe(display->calls);
        // The same again changes nothing; another colour of one word rewrites it alone.
        put(3, 0, "Message found", 4);
        EXPECT_EQ(present(), std::vector<Call>{});
        put(3, 8, "found", 5);
        EXPECT_EQ(present(), (std::vector<Call>{{'w', 3, 8, 3, 12}})) << describe(display->calls);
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
    EXPECT_EQ(present(), (std::vector<Call>{{'e', 2, 0, 2, 79}, {'e', 6, 0, 6, 79}})) << describe(display->calls);
}

TEST_F(DisplayUpdateTest, AClearedRowIsErasedBeforeTheRunWrittenInto) {
    start(true);
    put(5, 0, "***F000:1F39***", 4);
    present();
    blankRow(5);
    put(5, 0, "***F000:A***", 4);
    EXPECT_EQ(present(), (std::vector<Call>{{'e', 5, 0, 5, 79}, {'w', 5, 0, 5, 11}})) << describe(display->calls);
}

TEST_F(DisplayUpdateTest, AFrameThatChangesOneCellTouchesThatCellAlone) {
    // The walk's glyph over a report line's row: drawn, replaced, then blanked.
    start(true);
    put(0, 0, "|", 15);
    put(0, 10, "Searching", 15);
    present();
    put(0, 0, "/", 15);
    EXPECT_EQ(present(), (std::vector<Call>{{'w', 0, 0, 0, 0}})) << describe(display->calls);
    put(0, 0, " ", 15);
    EXPECT_EQ(present(), (std::vector<Call>{{'w', 0, 0, 0, 0}})) << describe(display->calls);
}

TEST_F(DisplayUpdateTest, RandomScreensInBothModesAlwaysEndAsTheModelLooks) {
    // Texts, colours (black among them), clears and scrolls at random; present() checks
    // the display after each, and the model display every call.
    std::mt19937 random(20261222);
    for (int run = 0; run < 4; ++run) {
        const bool graphics = run % 2 == 0;
        start(graphics);
        for (int step = 0; step < 3000; ++step) {
            const int what = static_cast<int>(random() % 20);
            if (what == 0) {
                clear();
            } else if (what == 1) {
                for (int r = 0; r < screenRows - 2; ++r) {
                    for (int c = 0; c < screenColumns; ++c) screen.cells[r][c] = screen.cells[r + 1][c];
                    changes.note(r, 0, screenColumns - 1);
                }
                blankRow(screenRows - 2);
            } else {
                const int row = static_cast<int>(random() % screenRows);
                const int column = static_cast<int>(random() % screenColumns);
                std::string text;
                const int length = 1 + static_cast<int>(random() % static_cast<unsigned>(screenColumns - column));
                for (int i = 0; i < length; ++i) text += " ab |/-\\"[random() % 8];
                put(row, column, text, static_cast<std::uint8_t>(random() % 16));
            }
            if (random() % 3 == 0) present();
            if (HasFailure()) FAIL() << (graphics ? "graphics" : "text") << ", step " << step;
        }
    }
}

}  // namespace
}  // namespace quenlix
