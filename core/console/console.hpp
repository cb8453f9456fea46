#pragma once
// The Console: display modes, cursor, colours and the writing rules over the screen
// model, number forms, the random source, keys and the clock. Every rule of what appears
// on the screen lives here; the device beneath only presents cells and delivers input.
#include <cstdint>

#include "console/device.hpp"
#include "console/palette.hpp"
#include "console/screen.hpp"
#include "console/text.hpp"

namespace quenlix {

// A number in [0, 1), held exactly as numerator / 2^24.
struct UnitFraction {
    std::uint32_t numerator = 0;

    // floor(value x factor), exact; factor at most 255.
    constexpr std::uint32_t scaledFloor(std::uint32_t factor) const { return (numerator * factor) >> 24; }
};

// What clockSeconds gives, whatever its name says: the time of day in hundredths of a
// second since midnight.
using ClockHundredths = ClockTime;

// Whole seconds of a clock reading, a half going to the even neighbour.
constexpr std::uint32_t roundedSeconds(ClockHundredths time) {
    std::uint32_t whole = time.hundredths / 100;
    std::uint32_t rest = time.hundredths % 100;
    if (rest > 50 || (rest == 50 && whole % 2 == 1)) ++whole;
    return whole;
}

// The upper-case hexadecimal digits of a value, no leading zeros ("0" for 0).
struct HexText {
    char digits[8];
    std::uint8_t length;
    constexpr operator Text() const { return Text(digits, length); }
};
HexText hexText(std::uint32_t value);

// The random source: a 24-bit state that starts at 327680 and is never reseeded.
class RandomSource {
public:
    UnitFraction next();

private:
    std::uint32_t state_ = 327680;
};

class Console {
public:
    explicit Console(Device& device);

    // Mode 8 or 0: clears the screen, cursor to row 1, column 1, foreground 15 (mode 8)
    // or 7 (mode 0). Any other mode ends the program with an error report.
    void setScreenMode(int mode);
    // Blanks all 25 rows; cursor to row 1, column 1.
    void clearScreen();
    // Row 1 to 25, column 1 to 80; anything else ends the program with an error report.
    void moveCursor(int row, int column) {
        if (row < 1 || row > screenRows || column < 1 || column > screenColumns)
            refuse("moveCursor (row, column)", row, column);
        row_ = row;
        column_ = column;
    }
    // Colour 0 to 15, for later writing; anything else ends the program with an error report.
    void setForeground(int colour);
    // Writes text at the cursor. When the cursor is past column 1 and the text is longer
    // than the places left in the row, a line end comes first. A character after column
    // 80 first ends the line.
    void printText(Text text);
    // printText, then a line end: column 1 of the next row, nothing erased; from row 24
    // or 25, rows 1 to 24 move up one and the cursor goes to row 24. Row 25 never scrolls.
    void printLine(Text text);
    // printLine of the one character ch. Inline: the progress glyph is drawn so, and its
    // call then knows the row and the column.
    [[gnu::always_inline]] void printLine(char ch) {
        if (column_ == 1 && row_ < screenRows - 1) {
            printFirstCell(ch);
            return;
        }
        printLine(Text(&ch, 1));
    }
    // One text (a space or "-", the decimal digits, a space), then a line end.
    void printNumber(std::int16_t number);
    // A waiting keystroke taken whole, or a Key of length 0 when none waits.
    Key pollKey();
    // Waits for one keystroke, takes it whole and returns its first code (0 for a key
    // without a character).
    char waitKey();
    // The time of day, in hundredths of a second.
    ClockHundredths clockSeconds();
    UnitFraction randomUnit();
    // The program's end: the device shows the last frame and gives the display back,
    // with the cursor where the Console left it.
    void endProgram();

    const Screen& screen() const { return screen_; }
    int cursorRow() const { return row_; }
    // 81 while the cursor waits past the end of a full row.
    int cursorColumn() const { return column_; }
    int foreground() const { return foreground_; }

private:
    // Hands the device the model and the record of what changed since the last present.
    void present();
    void write(Text text);
    void lineEnd();
    // A text of at most a row from column 1 of a row below 24, the cursor left there;
    // only the cells that differ are recorded.
    void writeLine(Text text);
    // printLine of one character from column 1 of a row below 24, as the walk's progress
    // glyph is: the device is handed the one cell.
    [[gnu::always_inline]] void printFirstCell(char ch) {
        const int r = row_ - 1;
        ++row_;
        Cell& at = screen_.cells[r][0];
        const Cell cell{ch, static_cast<std::uint8_t>(foreground_)};
        if (at == cell) {
            present();
            return;
        }
        at = cell;
        changes_.blank &= ~rowBit(r + 1);
        // Nothing else waits to be shown: every call that writes presents before it returns.
        device_.presentCell(screen_, r, 0);
    }

    void blankAll();
    static constexpr int refuseNoSecond = -32768 * 2;
    [[noreturn]] void refuse(const char* request, int a, int b);

    Device& device_;
    Screen screen_;
    ScreenChanges changes_;
    RandomSource random_;
    int row_ = 1;
    int column_ = 1;
    int foreground_ = lightGrey;
};

}  // namespace quenlix
