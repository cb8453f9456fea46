#include "console/console.hpp"

namespace quenlix {

namespace {

// Appends the decimal digits of value to out at n; returns the new n.
int appendDecimal(char* out, int n, std::uint32_t value) {
    char reversed[10];
    int count = 0;
    do {
        reversed[count++] = static_cast<char>('0' + value % 10);
        value /= 10;
    } while (value != 0);
    while (count > 0) out[n++] = reversed[--count];
    return n;
}

// Copies a zero-terminated text into out at n; returns the new n.
int appendText(char* out, int n, const char* text) {
    while (*text != 0) out[n++] = *text++;
    return n;
}

int appendSigned(char* out, int n, int value) {
    if (value < 0) out[n++] = '-';
    return appendDecimal(out, n,
                         value < 0 ? 0u - static_cast<std::uint32_t>(value) : static_cast<std::uint32_t>(value));
}

}  // namespace

HexText hexText(std::uint32_t value) {
    static constexpr char digits[] = "0123456789ABCDEF";
    HexText hex{};
    int count = 0;
    do {
        ++count;
    } while (count < 8 && (value >> (4 * count)) != 0);  // a shift by 32 is undefined
    for (int i = count - 1; i >= 0; --i) {
        hex.digits[i] = digits[value & 15u];
        value >>= 4;
    }
    hex.length = static_cast<std::uint8_t>(count);
    return hex;
}

UnitFraction RandomSource::next() {
    state_ = (state_ * 16598013u + 12820163u) & 0xFFFFFFu;
    return UnitFraction{state_};
}

Console::Console(Device& device) : device_(device) {}

void Console::refuse(const char* request, int a, int b) {
    // One line naming the request and what it asked for, built without the heap.
    char report[96];
    int n = appendText(report, 0, "console: request out of range: ");
    n = appendText(report, n, request);
    n = appendText(report, n, " ");
    n = appendSigned(report, n, a);
    if (b != refuseNoSecond) {
        n = appendText(report, n, ", ");
        n = appendSigned(report, n, b);
    }
    report[n] = 0;
    device_.fail(report);
    __builtin_unreachable();
}

void Console::present() {
    device_.present(screen_, changes_);
    changes_.shown();
}

void Console::blankAll() {
    // Only the rows that may hold a text need blanking, or erasing on the display; the
    // runs written before are blank now.
    const std::uint32_t holding = ~changes_.blank & allRows;
    for (std::uint32_t rows = holding; rows != 0; rows &= rows - 1) fillRow(screen_.cells[__builtin_ctz(rows)]);
    changes_.erased |= holding;
    changes_.runs = 0;
    changes_.blank = allRows;
    row_ = 1;
    column_ = 1;
}

void Console::setScreenMode(int mode) {
    if (mode != graphicsMode && mode != textMode) refuse("setScreenMode", mode, refuseNoSecond);
    device_.setMode(mode);
    screen_.mode = mode;
    blankAll();
    changes_.erased = allRows;  // a new mode shows every row anew
    foreground_ = mode == graphicsMode ? brightWhite : lightGrey;
    present();
}

void Console::clearScreen() {
    blankAll();
    present();
}

void Console::setForeground(int colour) {
    if (colour < 0 || colour >= colourCount) refuse("setForeground", colour, refuseNoSecond);
    foreground_ = colour;
}

void Console::lineEnd() {
    column_ = 1;
    if (row_ < screenRows - 1) {
        ++row_;
        return;
    }
    for (int r = 0; r < screenRows - 2; ++r)
        for (int c = 0; c < screenColumns; ++c) screen_.cells[r][c] = screen_.cells[r + 1][c];
    fillRow(screen_.cells[screenRows - 2]);
    const std::uint32_t scrolled = firstRows(screenRows - 1);
    changes_.blank =
        (changes_.blank & ~scrolled) | ((changes_.blank >> 1) & firstRows(screenRows - 2)) | rowBit(screenRows - 1);
    // Every scrolled row anew: erased where it is blank now, else written whole.
    const std::uint32_t blanked = changes_.blank & scrolled;
    changes_.erased |= blanked;
    changes_.runs &= ~blanked;
    for (std::uint32_t rows = scrolled & ~blanked; rows != 0; rows &= rows - 1)
        changes_.note(__builtin_ctz(rows), 0, screenColumns - 1);
    row_ = screenRows - 1;
}

void Console::write(Text text) {
    if (column_ > 1 && text.length > screenColumns + 1 - column_) lineEnd();
    if (text.empty()) return;
    changes_.blank &= ~rowBit(row_);
    const auto fg = static_cast<std::uint8_t>(foreground_);
    // The columns changed in the cursor's row, noted once the text leaves the row or ends.
    int first = -1;
    int last = 0;
    for (std::uint16_t i = 0; i < text.length; ++i) {
        if (column_ > screenColumns) {
            // A character after column 80 ends the line first.
            if (first >= 0) changes_.note(row_ - 1, first, last);
            first = -1;
            lineEnd();
            changes_.blank &= ~rowBit(row_);
        }
        Cell& at = screen_.cells[row_ - 1][column_ - 1];
        const Cell cell{text[i], fg};
        if (!(at == cell)) {
            at = cell;
            if (first < 0) first = column_ - 1;
            last = column_ - 1;
        }
        ++column_;
    }
    if (first >= 0) changes_.note(row_ - 1, first, last);
}

void Console::writeLine(Text text) {
    Cell* cells = screen_.cells[row_ - 1];
    const auto fg = static_cast<std::uint8_t>(foreground_);
    const int r = row_ - 1;
    if ((changes_.blank & rowBit(row_)) != 0) {
        // Over a blank row, as a report's lines go, the whole text is the run.
        changes_.blank &= ~rowBit(row_);
        for (std::uint16_t i = 0; i < text.length; ++i) cells[i] = Cell{text[i], fg};
        changes_.note(r, 0, text.length - 1);
        return;
    }
    int first = -1;
    int last = 0;
    for (std::uint16_t i = 0; i < text.length; ++i) {
        const Cell cell{text[i], fg};
        if (cells[i] == cell) continue;
        cells[i] = cell;
        if (first < 0) first = i;
        last = i;
    }
    if (first >= 0) changes_.note(r, first, last);
}

void Console::printText(Text text) {
    write(text);
    present();
}

void Console::printLine(Text text) {
    if (column_ == 1 && row_ < screenRows - 1 && text.length <= screenColumns) {
        // From column 1, within the row and with no scroll, as every line of the programs'
        // screens is: write and lineEnd in one.
        if (!text.empty()) writeLine(text);
        ++row_;
        present();
        return;
    }
    write(text);
    lineEnd();
    present();
}

void Console::printNumber(std::int16_t number) {
    char form[8];
    int n = 0;
    if (number >= 0) form[n++] = ' ';
    n = appendSigned(form, n, number);
    form[n++] = ' ';
    printLine(Text(form, static_cast<std::uint16_t>(n)));
}

Key Console::pollKey() {
    Key key;
    if (!device_.pollKey(key)) key = Key{};
    return key;
}

char Console::waitKey() { return device_.waitKey().codes[0]; }

ClockHundredths Console::clockSeconds() { return device_.clockTime(); }

UnitFraction Console::randomUnit() { return random_.next(); }

void Console::endProgram() {
    // A cursor waiting past the end of a full row is shown on its last cell.
    device_.finish(row_, column_ > screenColumns ? screenColumns : column_);
}

}  // namespace quenlix
