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

// Sets every cell of a row (an array of screenColumns cells) to cell.
constexpr void fillRow(Cell (&row)[screenColumns], Cell cell = blankCell) {
    for (Cell& c : row) c = cell;
}

// Sets every cell of a whole grid to cell.
constexpr void fillGrid(Cell (&grid)[screenRows][screenColumns], Cell cell = blankCell) {
    for (auto& row : grid) fillRow(row, cell);
}

}  // namespace quenlix
