#pragma once
// What the BIOS device sends to bring the display from the cells it shows to the screen
// model's: erasures, one for each band of rows that are to show nothing, and characters
// only for the cells that are to show one and do not yet. Apart from the display itself,
// so that it runs, and is tested, on any machine.
#include <cstdint>

#include "console/screen.hpp"

namespace quenlix {

// The cells the display shows, as last sent, and in each row the columns that may show
// something (first > last: none).
struct ShownCells {
    Cell cells[screenRows][screenColumns];
    std::int8_t first[screenRows];
    std::int8_t last[screenRows];

    // A cleared display.
    void reset() {
        fillGrid(cells);
        for (int r = 0; r < screenRows; ++r) markNone(r);
    }
    bool showing(int r) const { return first[r] <= last[r]; }
    void markNone(int r) {
        first[r] = screenColumns;
        last[r] = -1;
    }
    void markShown(int r, int from, int to) {
        if (from < first[r]) first[r] = static_cast<std::int8_t>(from);
        if (to > last[r]) last[r] = static_cast<std::int8_t>(to);
    }
};

// Two cells alike, character and colour: one compare of the word they make.
[[gnu::always_inline]] inline bool sameCell(Cell a, Cell b) { return a.ch == b.ch && a.fg == b.fg; }

// Display supplies:
//   bool blanks(Cell) const: the cell shows nothing (in graphics a space or a black
//     character; in text mode only the blank cell, as attributes show there);
//   int firstDifference(const Cell* a, const Cell* b, int count): the first index below
//     count where a and b differ, or count;
//   void erase(int top, int left, int bottom, int right): those cells show nothing after;
//   void write(int row, int column, const Cell* cells, int count, bool overBlank): count
//     cells from there, none of which blanks; overBlank: the display shows nothing there.
//   void writeOne(int row, int column, const Cell* cell): write of that one cell, over a
//     cell that may show something.
// Rows and columns count from 0.

// Erases the rows in the set blank (bit r for row r), which are to show nothing: a band of
// them, with rows that show nothing between, by one erasure of its whole rows (in the
// display memory of mode 0Eh they lie end to end).
template <class Display>
void eraseRows(Display& display, ShownCells& shown, std::uint32_t blank) {
    int top = -1;
    int bottom = 0;
    const int lastRow = 31 - __builtin_clz(blank);
    for (int r = __builtin_ctz(blank); r <= lastRow + 1; ++r) {
        if (r <= lastRow && (blank & (1u << r)) != 0) {
            // Outside first..last the cells noted already show nothing, which is all a
            // compare with them needs; so only those are noted blank.
            if (!shown.showing(r)) continue;
            const int from = shown.first[r] & ~1;
            fillCells(shown.cells[r] + from, (shown.last[r] | 1) + 1 - from, blankCell);
            if (top < 0) top = r;
            bottom = r;
            shown.markNone(r);
        } else if (top >= 0 && (r > lastRow || shown.showing(r))) {
            display.erase(top, 0, bottom, screenColumns - 1);
            top = -1;
        }
    }
}

// Brings the cell at row r, column c of the display from shown to want[c]: updateRow over
// that one column, as every frame of the walk (its glyph) needs it.
template <class Display>
[[gnu::always_inline]] inline void updateCell(Display& display, ShownCells& shown, const Cell* want, int r, int c) {
    Cell& has = shown.cells[r][c];
    if (sameCell(want[c], has)) return;
    if (!display.blanks(want[c])) {
        display.writeOne(r, c, want + c);
        shown.markShown(r, c, c);
    } else if (!display.blanks(has)) {
        display.erase(r, c, r, c);
        if (c <= shown.first[r]) shown.first[r] = static_cast<std::int8_t>(c + 1);
        if (c + 1 > shown.last[r]) shown.last[r] = static_cast<std::int8_t>(c - 1);
    }
    has = want[c];
}

// Brings row r of the display from shown to want, cell by cell, where the cells differ at
// all only from column from to column to. Inlined where it is used, as it runs for every
// changed row of every frame.
template <class Display>
[[gnu::always_inline]] inline void updateRow(Display& display, ShownCells& shown, const Cell* want, int r, int from = 0,
                                             int to = screenColumns - 1) {
    Cell* has = shown.cells[r];
    const int stop = to + 1;
    if (!shown.showing(r)) {
        // Nothing shows in the row, as after a clear: each run of cells that are to show
        // something is drawn, with no compare; the record takes the columns in one copy.
        for (int c = from; c < stop;) {
            if (display.blanks(want[c])) {
                ++c;
                continue;
            }
            int end = c + 1;
            while (end < stop && !display.blanks(want[end])) ++end;
            display.write(r, c, want + c, end - c, true);
            shown.markShown(r, c, end - 1);
            c = end;
        }
        __builtin_memcpy(static_cast<void*>(has + from), want + from,
                         sizeof(Cell) * static_cast<unsigned>(stop - from));
        return;
    }
    int c = from;
    for (;;) {
        c += display.firstDifference(want + c, has + c, stop - c);
        if (c >= stop) return;
        int end = c + 1;
        if (!display.blanks(want[c])) {
            while (end < stop && !display.blanks(want[end]) && !sameCell(want[end], has[end])) ++end;
            display.write(r, c, want + c, end - c, end - 1 < shown.first[r] || c > shown.last[r]);
            shown.markShown(r, c, end - 1);
        } else if (!display.blanks(has[c])) {
            while (end <= shown.last[r] && display.blanks(want[end])) ++end;
            display.erase(r, c, r, end - 1);
            if (c <= shown.first[r]) shown.first[r] = static_cast<std::int8_t>(end);
            if (end > shown.last[r]) shown.last[r] = static_cast<std::int8_t>(c - 1);
        }
        // (A cell that is to show nothing and shows nothing only has its model's cell noted.)
        for (int i = c; i < end; ++i) has[i] = want[i];
        c = end;
    }
}

// Brings the rows in changedRows (a set of rowBit()s) of the display from shown to screen
// and notes the change in shown, within the screen's column hint.
template <class Display>
[[gnu::noinline]] void updateRows(Display& display, ShownCells& shown, const Screen& screen,
                                  std::uint32_t changedRows) {
    changedRows &= allRows;
    if (changedRows == 0) return;
    // A hint out of range is taken for the whole row.
    int from = screen.changedFrom;
    int to = screen.changedTo;
    if (from < 0 || to >= screenColumns || from > to) {
        from = 0;
        to = screenColumns - 1;
    }
    const std::uint32_t blank = changedRows & screen.blankRows;
    if (blank != 0) eraseRows(display, shown, blank);
    for (std::uint32_t rows = changedRows & ~blank; rows != 0; rows &= rows - 1) {
        const int r = __builtin_ctz(rows);
        updateRow(display, shown, screen.cells[r], r, from, to);
    }
}

// updateRows, with the walk's every frame, one cell of one row, taken where it is called.
template <class Display>
[[gnu::always_inline]] inline void updateDisplay(Display& display, ShownCells& shown, const Screen& screen,
                                                 std::uint32_t changedRows) {
    const int column = screen.changedFrom;
    if (column == screen.changedTo && static_cast<unsigned>(column) < screenColumns && changedRows != 0 &&
        (changedRows & (changedRows - 1)) == 0 && changedRows <= allRows) {
        const int r = __builtin_ctz(changedRows);
        updateCell(display, shown, screen.cells[r], r, column);
        return;
    }
    updateRows(display, shown, screen, changedRows);
}

}  // namespace quenlix
