#pragma once
// The one copy of what the terminal shows of the 80 x 25 cells, and the bytes that make it
// show other cells: for each change the cheapest of the terminal's own ways to get there
// (an address, a column or row address, relative moves, carriage return and line feed,
// or writing again cells that already show the right thing), a colour only where it
// changes, and the rest of a row erased where that is shorter and the erased cells take
// the background wanted: black only on a terminal that erases in the background colour
// (bce); elsewhere blank cells on black are written as spaces.
#include <cstdint>

#include "console/screen.hpp"
#include "terminal/terminal_output.hpp"
#include "terminal/terminal_palette.hpp"

namespace quenlix {

// What the terminal's output modes do to the controls that move the cursor.
struct LineEnds {
    bool known = false;            // the modes are known; else no line feed or carriage return is used
    bool lineFeedReturns = false;  // a line feed goes to column 1 too, sent as a carriage return and a line feed
    bool carriageReturns = true;   // a carriage return reaches the terminal as one
};

class ScreenPainter {
public:
    // Paints through out, with the terminal's capabilities, in scheme's colours (which
    // the capabilities must be able to show: see usableScheme).
    ScreenPainter(const TerminalCapabilities& capabilities, ColourScheme scheme, LineEnds lineEnds,
                  TerminalOutput& out);

    // The scheme a terminal with these capabilities can show of wanted: without a reset of
    // its attributes, none; without colour strings, bold alone; without bold either, none;
    // direct colours only where the entry sends each PC colour as one, else sixteen.
    static ColourScheme usableScheme(const TerminalCapabilities& capabilities, ColourScheme wanted);

    // The terminal's size, at least 1 x 1; only the cells inside it are painted.
    void setSize(int rows, int columns);
    int shownRows() const { return shownRows_; }
    int shownColumns() const { return shownColumns_; }

    // Blanks the terminal, black (the full screen's cells under a coloured scheme) or in
    // its own colours, the cursor at the top-left; what is painted next is compared with
    // a blank screen. Black needs a terminal that erases in the background colour: on
    // others the next paint writes each of the grid's cells.
    void clear(bool black);
    // Sends what differs between the cells shown and those the record of changes names:
    // its erased rows whole, its runs.
    void paint(const Cell (&cells)[screenRows][screenColumns], const ScreenChanges& changes);
    // Sends what differs between the cells shown and every cell.
    void paintAll(const Cell (&cells)[screenRows][screenColumns]);
    // Puts the cursor at row, column (from 0, inside the terminal) the cheapest way.
    void moveTo(int row, int column);
    // Sets the terminal's own attributes again.
    void resetAttributes();
    // Where the cursor is and which attributes are in force are no longer known: the
    // terminal was given back meanwhile.
    void forget();

private:
    // One part of a cursor move: a capability sent repeat times, or the shown cells of the
    // row from `from` up to `to` written again.
    struct Step {
        const char* capability = nullptr;
        int p1 = 0, p2 = 0, repeat = 1;
        bool writeAgain = false;
        int from = 0, to = 0;

        static Step of(const char* capability, int p1 = 0, int p2 = 0) { return {capability, p1, p2}; }
        static Step repeated(const char* capability, int times) { return {capability, 0, 0, times}; }
        static Step writingAgain(int from, int to) { return {nullptr, 0, 0, 1, true, from, to}; }
    };
    struct Plan {
        Step steps[3];
        int count = 0;
        std::size_t cost = 0;
    };
    // Bytes the step sends; SIZE_MAX where the terminal has no such string.
    std::size_t costOf(const Step& step) const;
    // TerminalOutput::cost, expanded once for each capability and parameters: a frame of
    // the title weighs the same few moves again and again, and an expansion costs more
    // than the rest of such a frame.
    std::size_t capabilityCost(const char* capability, int p1, int p2) const;
    // Keeps plan and then step as best where that is cheaper.
    void offer(Plan& best, Plan plan, const Step& step) const;
    // The cheapest way along row to column from the cursor's column `from`.
    Plan alongRow(int row, int from, int column) const;
    // Whether the cells of row from `from` up to `to` would show the same written again
    // with the attributes in force.
    bool canWriteAgain(int row, int from, int to) const;
    void run(const Plan& plan, int row);

    bool looksSame(const Cell& shown, const Cell& wanted) const;
    TerminalColour colourOf(const Cell& cell) const;
    // Whether writing row, column would wrap the cursor at once and scroll the terminal.
    bool scrollsOnceWritten(int row, int column) const;
    // Whether the cell can be written without scrolling the terminal; the corner that
    // scrolls it, on a terminal that cannot stop wrapping, cannot.
    bool canWrite(int row, int column) const;
    // Writes the cell at the cursor, at row, column, which canWrite.
    void writeCell(int row, int column, const Cell& cell);
    void setColour(TerminalColour colour);
    // Attributes under which a written space shows as an erased cell.
    void prepareSpace();
    // The terminal's own attributes, and black behind under a full screen's clear.
    void resetForCells();
    void setBlackBackground();
    // Whether erased cells show as blank cells must: in the terminal's own background, or
    // black on a terminal that erases in the background colour.
    bool erasesBlanks() const;
    bool canErase() const;

    const TerminalCapabilities& capabilities_;
    ColourScheme scheme_;
    LineEnds lineEnds_;
    TerminalOutput& out_;
    bool lineFeedMovesDown_;  // cud1 is a plain line feed, usable as the output modes leave it
    std::size_t eraseCost_;

    int rows_ = screenRows, columns_ = screenColumns;
    int shownRows_ = screenRows, shownColumns_ = screenColumns;
    Cell shown_[screenRows][screenColumns]{};

    struct KnownCost {
        const char* capability = nullptr;
        int p1 = 0, p2 = 0;
        std::size_t cost = 0;
    };
    // A slot for each of many more moves than a run makes again; one that two share is
    // expanded again when asked.
    static constexpr std::size_t knownCostSlots = 1024;
    mutable KnownCost knownCosts_[knownCostSlots]{};

    bool cursorKnown_ = false;
    int cursorRow_ = 0, cursorColumn_ = 0;
    bool attributesKnown_ = false;
    TerminalColour current_{};
    bool backgroundBlack_ = false;  // set explicitly; else the terminal's own
    bool blanksBlack_ = false;      // the last clear erased to black
};

}  // namespace quenlix
