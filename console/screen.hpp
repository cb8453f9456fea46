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

struct Screen {
    int mode = -1;  // 8 (graphics), 0 (text), -1 before the first setScreenMode
    Cell cells[screenRows][screenColumns]{};
    // Bit r-1 is set when row r changed since a device last took the set.
    std::uint32_t dirtyRows = 0;

    // Rows and columns count from 1; callers stay in range.
    constexpr const Cell& at(int row, int column) const { return cells[row - 1][column - 1]; }

    // Returns the rows changed since the last call and forgets them.
    constexpr std::uint32_t takeDirtyRows() {
        std::uint32_t rows = dirtyRows;
        dirtyRows = 0;
        return rows;
    }
};

inline constexpr std::uint32_t allRows = (1u << screenRows) - 1u;

}  // namespace quenlix
