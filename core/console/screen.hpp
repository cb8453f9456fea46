#pragma once
// The 80 x 25 screen model: plain data that devices present and tests read.
#include <cstdint>

namespace quenlix {

inline constexpr int screenRows = 25;
inline constexpr int screenColumns = 80;

// One character cell; the background is always black, so only the foreground is kept.
struct Cell {
    char ch = ' ';
    std::uint8_t fg = 0;
    constexpr bool operator==(const Cell&) const = default;
};

inline constexpr Cell blankCell{' ', 0};

// Sets of rows as bits: bit r-1 stands for row r (from 1).
constexpr std::uint32_t rowBit(int row) { return 1u << (row - 1); }
// Rows 1 to count.
constexpr std::uint32_t firstRows(int count) { return (1u << count) - 1u; }
inline constexpr std::uint32_t allRows = firstRows(screenRows);

struct Screen {
    int mode = -1;  // 8 (graphics), 0 (text), -1 before the first setScreenMode
    Cell cells[screenRows][screenColumns]{};

    // Rows and columns count from 1; callers stay in range.
    constexpr const Cell& at(int row, int column) const { return cells[row - 1][column - 1]; }
};

// What the Console changed in the screen model since the last present, recorded as it
// wrote: first the rows in `erased` are to show nothing (a clear or a scroll blanked them),
// then in each row of `runs` the cells of columns first to last (from 0) are to show what
// the model holds. Every other cell is as the last present left it. Rows count from 0 in
// first and last; the sets are of rowBit()s.
struct ScreenChanges {
    std::uint32_t erased = 0;
    std::uint32_t runs = 0;
    // The rows known to hold only blankCell (as a clear leaves them, until a text is
    // written in one): devices that erase rows need not look at them.
    std::uint32_t blank = 0;
    std::int8_t first[screenRows]{};  // only for the rows in runs
    std::int8_t last[screenRows]{};

    // The rows that show something new.
    constexpr std::uint32_t rows() const { return erased | runs; }
    // Columns from to to of row r (from 0) were written with cells that differ.
    void note(int r, int from, int to) {
        const std::uint32_t bit = 1u << r;
        if ((runs & bit) == 0) {
            runs |= bit;
            first[r] = static_cast<std::int8_t>(from);
            last[r] = static_cast<std::int8_t>(to);
            return;
        }
        if (from < first[r]) first[r] = static_cast<std::int8_t>(from);
        if (to > last[r]) last[r] = static_cast<std::int8_t>(to);
    }
    // Takes in a later record: this one and then it, as one, for a device that shows
    // several presents at once.
    void add(const ScreenChanges& later) {
        erased |= later.erased;
        runs &= ~later.erased;
        for (std::uint32_t rows = later.runs; rows != 0; rows &= rows - 1) {
            const int r = __builtin_ctz(rows);
            note(r, later.first[r], later.last[r]);
        }
        blank = later.blank;
    }
    // Forgets what was changed, once it is shown.
    void shown() {
        erased = 0;
        runs = 0;
    }
};

// Sets count cells (an even number) from first on to cell, two at a time in one store.
inline void fillCells(Cell* first, int count, Cell cell) {
    static_assert(sizeof(Cell) == 2, "a cell is two bytes, so two make one 32-bit store");
    const Cell pair[2] = {cell, cell};
    std::uint32_t both;
    __builtin_memcpy(&both, pair, sizeof both);
    // Four cells a turn where they make it up, as a row and the grid do.
    Cell* at = first;
    Cell* const end = first + count;
    if ((count & 2) != 0) {
        __builtin_memcpy(static_cast<void*>(at), &both, sizeof both);
        at += 2;
    }
    for (; at != end; at += 4) {
        __builtin_memcpy(static_cast<void*>(at), &both, sizeof both);
        __builtin_memcpy(static_cast<void*>(at + 2), &both, sizeof both);
    }
}

// Sets every cell of a row (an array of screenColumns cells) to cell.
inline void fillRow(Cell (&row)[screenColumns], Cell cell = blankCell) { fillCells(row, screenColumns, cell); }

// Sets every cell of a whole grid to cell.
inline void fillGrid(Cell (&grid)[screenRows][screenColumns], Cell cell = blankCell) {
    fillCells(grid[0], screenRows * screenColumns, cell);
}

}  // namespace quenlix
