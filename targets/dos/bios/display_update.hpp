#pragma once
// What the BIOS device sends to bring the display to the screen model from the Console's
// record of what changed (ScreenChanges): one erasure for each band of rows that are to
// show nothing, then each run of changed cells written. Apart from the display itself, so
// that it runs, and is tested, on any machine.
#include <cstdint>

#include "console/screen.hpp"

namespace quenlix {

// Display supplies:
//   void erase(int top, int bottom): those rows show nothing after;
//   bool write(int row, int column, const Cell* cells, int count, bool overBlank): count
//     cells from there, each as it is to look (a cell may be one that shows nothing);
//     overBlank: the row shows nothing before. Returns whether any of them shows something;
//   void writeOne(int row, int column, const Cell* cell): write of that one cell, over a
//     cell that may show something.
// Rows and columns count from 0. shownBlank is the set of rows the display shows nothing
// in (bit r for row r), as the device keeps it.

// Erases the rows in the set erase: a band of them, with rows that show nothing between,
// by one erasure of its whole rows (in the display memory of mode 0Eh they lie end to end).
// Rows that show nothing already are left alone.
template <class Display>
void eraseRows(Display& display, std::uint32_t& shownBlank, std::uint32_t erase) {
    const std::uint32_t blankAfter = shownBlank | erase;
    erase &= ~shownBlank;
    while (erase != 0) {
        const int top = __builtin_ctz(erase);
        int bottom = top;
        for (int r = top + 1; r < screenRows && (blankAfter & (1u << r)) != 0; ++r)
            if ((erase & (1u << r)) != 0) bottom = r;
        display.erase(top, bottom);
        erase &= ~((2u << bottom) - 1u);
    }
    shownBlank = blankAfter;
}

// The erasures and then the runs of changes; shownBlank follows.
template <class Display>
[[gnu::noinline]] void updateRows(Display& display, std::uint32_t& shownBlank, const Screen& screen,
                                  const ScreenChanges& changes) {
    if (changes.erased != 0) eraseRows(display, shownBlank, changes.erased & allRows);
    for (std::uint32_t rows = changes.runs & allRows; rows != 0; rows &= rows - 1) {
        const int r = __builtin_ctz(rows);
        const int from = changes.first[r];
        const int to = changes.last[r];
        if (from < 0 || to >= screenColumns || from > to) continue;
        const bool overBlank = (shownBlank & (1u << r)) != 0;
        if (display.write(r, from, screen.cells[r] + from, to + 1 - from, overBlank) && overBlank)
            shownBlank &= ~(1u << r);
    }
}

// updateRows, with the walk's every frame, one cell of a row that shows something, taken
// where it is called.
template <class Display>
[[gnu::always_inline]] inline void updateDisplay(Display& display, std::uint32_t& shownBlank, const Screen& screen,
                                                 const ScreenChanges& changes) {
    const std::uint32_t runs = changes.runs;
    if (changes.erased == 0 && runs != 0 && (runs & (runs - 1)) == 0 && (runs & shownBlank) == 0 && runs <= allRows) {
        const int r = __builtin_ctz(runs);
        const int column = changes.first[r];
        if (column == changes.last[r] && static_cast<unsigned>(column) < screenColumns) {
            display.writeOne(r, column, &screen.cells[r][column]);
            return;
        }
    }
    updateRows(display, shownBlank, screen, changes);
}

}  // namespace quenlix
