/*
 * Draws a grid of character cells on a terminal and looks for the shortest output that does it.
 * shown_ records what the terminal displays, and paint compares it with the wanted cells, so a
 * cell that looks right already is left alone. For one that differs, moveTo prices several cursor
 * routes in bytes and runs the cheapest, then writeCell sets the attributes and puts the
 * character. Cursor and attributes are tracked too, each with a flag for whether they are known.
 * paint relies on the bounds from setSize and the grid that clear fills, so both come before it.
 */
#include "terminal/screen_painter.hpp"

#include <cstdint>
#include <cstring>

namespace quenlix {

namespace {

// The cost of a step that cannot be made, and the starting cost of a search, so that the first
// possible plan beats it. It must not be added to: the sum would wrap round to a small number.
constexpr std::size_t impossible = SIZE_MAX;
// Repeated one-step moves are tried up to this many steps; further, a count is shorter.
constexpr int longestRepeat = 8;

// Each cell has to take one column and one byte, since the cursor tracking and costOf count on
// that; a control byte or one above 126 is therefore shown as a question mark.
char printable(char ch) {
    const auto code = static_cast<unsigned char>(ch);
    return code >= 32 && code < 127 ? ch : '?';
}

bool isLineFeed(const char* capability) { return capability != nullptr && std::strcmp(capability, "\n") == 0; }

// A cell erased to the terminal's own background where black is wanted: it looks like no
// cell that can be painted, so paint writes it.
constexpr Cell erasedUnpainted{0, 0};

}  // namespace

// A cursorDown that is a plain line feed is used only where the output modes are known, because
// they decide whether it also returns to column 0. Unknown modes rule out moves by carriage return
// as well.
ScreenPainter::ScreenPainter(const TerminalCapabilities& capabilities, ColourScheme scheme, LineEnds lineEnds,
                             TerminalOutput& out)
    : capabilities_(capabilities),
      scheme_(scheme),
      lineEnds_(lineEnds),
      out_(out),
      lineFeedMovesDown_(capabilities.cursorDown != nullptr &&
                         (!isLineFeed(capabilities.cursorDown) || lineEnds.known)),
      eraseCost_(TerminalOutput::cost(capabilities.clearToLineEnd)) {
    if (!lineEnds_.known) lineEnds_.carriageReturns = false;
}

// Steps down to what the terminal can do: direct without direct colours becomes sixteen, and
// without a foreground and background pair that becomes boldOnly, or plain where bold is missing.
// No scheme but plain goes without resetAttributes, since setColour undoes bold and colour only by
// a reset.
ColourScheme ScreenPainter::usableScheme(const TerminalCapabilities& c, ColourScheme wanted) {
    if (c.resetAttributes == nullptr || wanted == ColourScheme::plain) return ColourScheme::plain;
    if (wanted == ColourScheme::direct && !c.directColours) wanted = ColourScheme::sixteen;
    const bool colours = (c.foreground != nullptr && c.background != nullptr) ||
                         (c.oldForeground != nullptr && c.oldBackground != nullptr);
    if (wanted != ColourScheme::boldOnly && colours) return wanted;
    return c.bold != nullptr ? ColourScheme::boldOnly : ColourScheme::plain;
}

// rows_ and columns_ are the terminal's own size, which decides where it wraps and scrolls; the
// shown pair is the part of the grid that fits. A terminal of 24 rows and 132 columns shows 24
// rows and 80 columns, and column 79 does not wrap there.
void ScreenPainter::setSize(int rows, int columns) {
    rows_ = rows > 0 ? rows : 1;
    columns_ = columns > 0 ? columns : 1;
    shownRows_ = rows_ < screenRows ? rows_ : screenRows;
    shownColumns_ = columns_ < screenColumns ? columns_ : screenColumns;
}

// With the cursor unknown, moveTo considers only absolute addresses; with the attributes unknown,
// the next character begins with a reset. shown_ is kept, so cells the terminal has lost need a
// clear as well.
void ScreenPainter::forget() {
    cursorKnown_ = false;
    attributesKnown_ = false;
}

void ScreenPainter::clear(bool black) {
    // Set first, because erasesBlanks and resetForCells below both read it.
    blanksBlack_ = black && isColoured(scheme_);
    // Black is set for the erase all the same; where terminfo does not promise that erased
    // cells take it, the next paint writes every cell of the grid.
    Cell erased = erasesBlanks() ? blankCell : erasedUnpainted;
    resetForCells();
    if (capabilities_.clearScreen != nullptr) {
        out_.emit(capabilities_.clearScreen);
    } else {
        out_.emit(capabilities_.cursorAddress, 0, 0);
        if (capabilities_.clearToScreenEnd != nullptr) {
            out_.emit(capabilities_.clearToScreenEnd);
        } else {
            // Spaces, row by row, where the terminal has no way to erase.
            for (int r = 0; r < shownRows_; ++r) {
                out_.emit(capabilities_.cursorAddress, r, 0);
                // The terminal's bottom-right cell is left out, as a space there could scroll the
                // screen. Each row is addressed anew, so it does not matter where the cursor goes
                // after a last column.
                for (int c = 0; c < shownColumns_ && !(r == rows_ - 1 && c == columns_ - 1); ++c) out_.put(' ');
            }
            out_.emit(capabilities_.cursorAddress, 0, 0);
            erased = blankCell;
        }
    }
    fillGrid(shown_, erased);
    cursorKnown_ = true;
    cursorRow_ = 0;
    cursorColumn_ = 0;
}

void ScreenPainter::resetAttributes() {
    out_.emit(capabilities_.resetAttributes);
    attributesKnown_ = true;
    current_ = {};
    backgroundBlack_ = false;
}

// A reset also drops the background, so black is set again where blanks are to be black.
void ScreenPainter::resetForCells() {
    resetAttributes();
    if (blanksBlack_) setBlackBackground();
}

void ScreenPainter::setBlackBackground() {
    const auto number = static_cast<int>(terminalColour(0, scheme_, capabilities_.directNumbers).number);  // PC black
    if (capabilities_.background != nullptr)
        out_.emit(capabilities_.background, number);
    else
        out_.emit(capabilities_.oldBackground, number);
    backgroundBlack_ = true;
}

TerminalColour ScreenPainter::colourOf(const Cell& cell) const {
    return terminalColour(cell.fg & 15, scheme_, capabilities_.directNumbers);
}

// shown_ holds characters as printed, so the wanted one is converted before comparing. A space
// shows no foreground, so its colour is ignored and a change of colour alone does not rewrite it.
bool ScreenPainter::looksSame(const Cell& shown, const Cell& wanted) const {
    const char ch = printable(wanted.ch);
    return shown.ch == ch && (ch == ' ' || colourOf(shown) == colourOf(wanted));
}

// Sends only what differs from current_. After a reset current_ is neither bold nor coloured, so
// the tests below then send everything the new colour needs.
void ScreenPainter::setColour(TerminalColour colour) {
    if (attributesKnown_ && current_ == colour && (!colour.coloured || backgroundBlack_)) return;
    // Bold is only undone by a reset of every attribute, and so is a colour.
    if (!attributesKnown_ || (current_.bold && !colour.bold) || (current_.coloured && !colour.coloured))
        resetForCells();
    if (colour.coloured) {
        if (!backgroundBlack_) setBlackBackground();
        if (!current_.coloured || current_.number != colour.number) {
            if (capabilities_.foreground != nullptr) {
                out_.emit(capabilities_.foreground, static_cast<int>(colour.number));
            } else {
                // setf numbers the colours with red and blue swapped against setaf.
                const auto ansi = static_cast<int>(colour.number & 7);
                // Bits 0 and 2 change places and bit 1 stays: 1 becomes 4, 6 becomes 3, and 5
                // stays 5. The bright bit, 8, is added back unswapped.
                const int swapped = (ansi & 2) | ((ansi & 1) << 2) | ((ansi & 4) >> 2);
                out_.emit(capabilities_.oldForeground, swapped | static_cast<int>(colour.number & 8));
            }
        }
    }
    if (colour.bold && !current_.bold) out_.emit(capabilities_.bold);
    current_ = colour;
}

// Only the background matters for a space, so the foreground and bold are left as they are, which
// saves a change of colour between words.
void ScreenPainter::prepareSpace() {
    if (attributesKnown_ && backgroundBlack_ == blanksBlack_) return;
    resetForCells();
}

bool ScreenPainter::erasesBlanks() const { return !blanksBlack_ || capabilities_.erasesInBackground; }

// An erase fills with the background now set, so that must already be the one blanks have. paint
// sets nothing for it: where this fails only for the attributes, it writes one space, prepareSpace
// puts them right, and the next cell can be erased.
bool ScreenPainter::canErase() const {
    return capabilities_.clearToLineEnd != nullptr && erasesBlanks() && attributesKnown_ &&
           backgroundBlack_ == blanksBlack_;
}

bool ScreenPainter::scrollsOnceWritten(int row, int column) const {
    return capabilities_.autoMargins && !capabilities_.wrapsLate && row == rows_ - 1 && column == columns_ - 1;
}

bool ScreenPainter::canWrite(int row, int column) const {
    return !scrollsOnceWritten(row, column) ||
           (capabilities_.autoMarginsOff != nullptr && capabilities_.autoMarginsOn != nullptr);
}

// Marking each row as erased makes paint look at its full width; cells that already look right are
// still skipped.
void ScreenPainter::paintAll(const Cell (&cells)[screenRows][screenColumns]) {
    ScreenChanges everyCell;
    everyCell.erased = allRows;
    paint(cells, everyCell);
}

void ScreenPainter::paint(const Cell (&cells)[screenRows][screenColumns], const ScreenChanges& changes) {
    for (int r = 0; r < shownRows_; ++r) {
        // Outside the columns the record names, the cells shown are the cells wanted.
        int from = 0;
        int to = shownColumns_ - 1;
        // Bit r stands for row r. An erased row is compared in full, one with a run only from
        // first to last, and a row with neither is skipped.
        if ((changes.erased & (1u << r)) == 0) {
            if ((changes.runs & (1u << r)) == 0) continue;
            from = changes.first[r];
            if (changes.last[r] < to) to = changes.last[r];
        }
        const Cell* wanted = cells[r];
        int inkEnd = shownColumns_;  // past the row's last cell that is not blank
        while (inkEnd > 0 && printable(wanted[inkEnd - 1].ch) == ' ') --inkEnd;
        for (int c = from; c <= to; ++c) {
            if (looksSame(shown_[r][c], wanted[c])) continue;
            if (!canWrite(r, c)) continue;
            if (c >= inkEnd && canErase()) {
                // The rest of the row is blank: erase it where that is shorter than spaces.
                int lastChange = c;
                // Finds the last cell that really changes, since spaces would be needed only up to
                // there.
                for (int k = c + 1; k <= to; ++k)
                    if (!looksSame(shown_[r][k], wanted[k])) lastChange = k;
                // With an erase of 3 bytes, changes at columns 10 and 14 need 5 spaces and are
                // erased; changes at 10 and 12 need 3, no more than the erase, and are written.
                if (static_cast<std::size_t>(lastChange - c + 1) > eraseCost_) {
                    moveTo(r, c);
                    out_.emit(capabilities_.clearToLineEnd);
                    // The erase reaches past the recorded run to the end of the row, so the whole
                    // rest is noted as blank. That is also what is wanted there, as c is at or
                    // past inkEnd.
                    for (int k = c; k < shownColumns_; ++k) shown_[r][k] = blankCell;
                    break;
                }
            }
            moveTo(r, c);
            writeCell(r, c, wanted[c]);
        }
    }
}

// The cursor must already be at the cell. shown_ gets the character as printed, which looksSame
// and a later rewriting in run depend on.
void ScreenPainter::writeCell(int row, int column, const Cell& cell) {
    const char ch = printable(cell.ch);
    // On a terminal that wraps at once, the bottom-right cell scrolls it once written;
    // only without its wrapping can it be written.
    const bool scrolls = scrollsOnceWritten(row, column);
    if (ch == ' ')
        prepareSpace();
    else
        setColour(colourOf(cell));
    if (scrolls) out_.emit(capabilities_.autoMarginsOff);
    out_.put(ch);
    if (scrolls) out_.emit(capabilities_.autoMarginsOn);
    shown_[row][column] = Cell{ch, cell.fg};
    // In the terminal's last column the cursor wraps, or waits to, as the terminal does it.
    if (column + 1 >= columns_)
        cursorKnown_ = false;
    else
        ++cursorColumn_;
}

// Cells written again cost a byte each. A capability cost of 0 means there is none, so the step is
// impossible and not free. Three line feeds to which the output modes add a return cost (1 + 1) *
// 3 = 6.
std::size_t ScreenPainter::costOf(const Step& step) const {
    if (step.writeAgain) return static_cast<std::size_t>(step.to - step.from);
    std::size_t one = capabilityCost(step.capability, step.p1, step.p2);
    if (one == 0) return impossible;
    if (step.capability == capabilities_.cursorDown && lineEnds_.lineFeedReturns && isLineFeed(step.capability))
        ++one;  // the carriage return the output modes add
    return one * static_cast<std::size_t>(step.repeat);
}

// Remembers costs in a small table with one place per key. A collision replaces the old entry, and
// all three values are compared, so it costs time but gives no wrong answer. Entries go by the
// string's address, so the text behind it must not change.
std::size_t ScreenPainter::capabilityCost(const char* capability, int p1, int p2) const {
    if (capability == nullptr) return 0;
    // The parameters are rows, columns and distances inside the 80 x 25 cells.
    const std::size_t key = reinterpret_cast<std::uintptr_t>(capability) * 131 +
                            static_cast<std::size_t>(p1) * screenColumns + static_cast<std::size_t>(p2);
    KnownCost& slot = knownCosts_[key % knownCostSlots];
    if (slot.capability != capability || slot.p1 != p1 || slot.p2 != p2)
        slot = {capability, p1, p2, TerminalOutput::cost(capability, p1, p2)};
    return slot.cost;
}

// plan is a copy, so a caller can extend one beginning in several ways. At equal cost the plan
// offered first stays. A plan grows to three steps at most: one up or down, a carriage return and
// one to the right.
void ScreenPainter::offer(Plan& best, Plan plan, const Step& step) const {
    const std::size_t cost = costOf(step);
    if (cost == impossible) return;
    plan.steps[plan.count++] = step;
    plan.cost += cost;
    if (plan.cost < best.cost) best = plan;
}

// Moving right by writing the passed cells again is possible only if each would look as before in
// the attributes now set: a space by its background, another character by its colour.
bool ScreenPainter::canWriteAgain(int row, int from, int to) const {
    if (!attributesKnown_) return false;
    for (int k = from; k < to; ++k) {
        const Cell& cell = shown_[row][k];
        // Such a cell has character 0, which is nothing to write.
        if (cell == erasedUnpainted) return false;
        if (cell.ch == ' ' ? backgroundBlack_ != blanksBlack_ : colourOf(cell) != current_) return false;
    }
    return true;
}

// Finds the cheapest way from one column to another in a row, with an empty plan where they are
// equal. row is the row moved to, since the cells written again are read from it.
ScreenPainter::Plan ScreenPainter::alongRow(int row, int from, int column) const {
    Plan best;
    if (from == column) return best;
    best.cost = impossible;
    const TerminalCapabilities& c = capabilities_;
    // Rightwards from column at, after the steps of before.
    auto rightwards = [&](const Plan& before, int at) {
        const int distance = column - at;
        if (distance == 0) {
            if (before.cost < best.cost) best = before;
            return;
        }
        offer(best, before, Step::of(c.cursorRightBy, distance));
        if (distance <= longestRepeat) offer(best, before, Step::repeated(c.cursorRight, distance));
        if (canWriteAgain(row, at, column)) offer(best, before, Step::writingAgain(at, column));
    };
    offer(best, Plan{}, Step::of(c.columnAddress, column));
    if (column > from) {
        rightwards(Plan{}, from);
    } else {
        offer(best, Plan{}, Step::of(c.cursorLeftBy, from - column));
        if (from - column <= longestRepeat) offer(best, Plan{}, Step::repeated(c.cursorLeft, from - column));
    }
    // A return to column 0 can shorten a move to the left: from column 70 to 2, it takes 3 bytes
    // with two cells written again, where ESC [ 68 D takes 5.
    if (lineEnds_.carriageReturns) {
        Plan returned;
        returned.cost = impossible;
        offer(returned, Plan{}, Step::of(c.carriageReturn));
        if (returned.count == 1) rightwards(returned, 0);
    }
    return best;
}

void ScreenPainter::moveTo(int row, int column) {
    if (cursorKnown_ && cursorRow_ == row && cursorColumn_ == column) return;
    const TerminalCapabilities& c = capabilities_;
    Plan best;
    best.cost = impossible;
    // Offered first because it does not depend on where the cursor is; the relative moves below
    // need a known position.
    offer(best, Plan{}, Step::of(c.cursorAddress, row, column));
    if (row == 0 && column == 0) offer(best, Plan{}, Step::of(c.cursorHome));
    if (cursorKnown_) {
        // A move to the row that keeps the column (or, by a line feed that returns, goes to
        // column 0), then one along it.
        auto thenAlong = [&](Plan plan, int at) {
            const Plan along = alongRow(row, at, column);
            if (along.cost == impossible) return;
            for (int s = 0; s < along.count; ++s) plan.steps[plan.count++] = along.steps[s];
            plan.cost += along.cost;
            if (plan.cost < best.cost) best = plan;
        };
        auto vertical = [&](const Step& step, int columnAfter) {
            Plan moved;
            moved.cost = impossible;
            offer(moved, Plan{}, step);
            if (moved.count == 1) thenAlong(moved, columnAfter);
        };
        const int down = row - cursorRow_;
        if (down == 0) {
            thenAlong(Plan{}, cursorColumn_);
        } else {
            vertical(Step::of(c.rowAddress, row), cursorColumn_);
            if (down > 0) {
                vertical(Step::of(c.cursorDownBy, down), cursorColumn_);
                // Where line feeds return, going from row 4, column 30 to row 6, column 0 takes
                // two of them, 4 bytes with the added returns, against 6 for ESC [ 7 ; 1 H.
                const bool returns = isLineFeed(c.cursorDown) && lineEnds_.lineFeedReturns;
                if (lineFeedMovesDown_ && down <= longestRepeat)
                    vertical(Step::repeated(c.cursorDown, down), returns ? 0 : cursorColumn_);
            } else {
                vertical(Step::of(c.cursorUpBy, -down), cursorColumn_);
                if (-down <= longestRepeat) vertical(Step::repeated(c.cursorUp, -down), cursorColumn_);
            }
        }
    }
    run(best, row);
    cursorKnown_ = true;
    cursorRow_ = row;
    cursorColumn_ = column;
}

// Sends no attributes for cells written again, as canWriteAgain has matched them to the ones set.
// row must be the row of the move's end, because a plan changes rows in its first step.
void ScreenPainter::run(const Plan& plan, int row) {
    for (int s = 0; s < plan.count; ++s) {
        const Step& step = plan.steps[s];
        if (step.writeAgain) {
            for (int k = step.from; k < step.to; ++k) out_.put(shown_[row][k].ch);
            continue;
        }
        for (int i = 0; i < step.repeat; ++i) out_.emit(step.capability, step.p1, step.p2);
    }
}

}  // namespace quenlix
