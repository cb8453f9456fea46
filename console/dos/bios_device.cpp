#include "console/dos/bios_device.hpp"

#include "console/dos/bios_clock.hpp"
#include "console/dos/bios_keys.hpp"
#include "console/dos/interrupt.hpp"
#include "console/palette.hpp"

namespace quenlix {

using dos::interrupt;
using dos::low;
using dos::Registers;
using dos::word;

namespace {

constexpr std::uint8_t egaGraphicsMode = 0x0E;  // 640 x 200, 16 colours
constexpr std::uint8_t colourTextMode = 0x03;   // 80 x 25, 16 colours
constexpr std::uint16_t hiddenCursorShape = 0x2000;

// The mode the BIOS reports, without the keep-the-screen flag of bit 7.
std::uint8_t currentBiosMode() { return low(interrupt<0x10>({.ax = word(0x0F, 0)}).ax) & 0x7F; }

// An EGA or later answers the request for its configuration; older displays leave BL alone.
bool hasEga() { return low(interrupt<0x10>({.ax = word(0x12, 0), .bx = word(0, 0x10)}).bx) != 0x10; }

bool isTextMode(std::uint8_t biosMode) { return biosMode <= 3 || biosMode == 7; }

// Row and column count from 0 here, as the BIOS counts them.
void moveBiosCursor(int row, int column) {
    interrupt<0x10>(
        {.ax = word(0x02, 0), .bx = 0, .dx = word(static_cast<std::uint8_t>(row), static_cast<std::uint8_t>(column))});
}

// Appends a zero-terminated text; returns the new length.
int append(char* out, int n, int capacity, const char* text) {
    while (*text != 0 && n < capacity) out[n++] = *text++;
    return n;
}

}  // namespace

BiosDevice::BiosDevice(const char* name, Abort abort)
    : name_(name), abort_(abort), startMode_(currentBiosMode()), biosMode_(startMode_) {
    fillGrid(shown_);
}

void BiosDevice::setBiosMode(std::uint8_t biosMode) {
    interrupt<0x10>({.ax = word(0x00, biosMode)});
    biosMode_ = currentBiosMode();
    modeChanged_ = true;
    cursorHidden_ = false;
    // A mode set clears the display: every cell is blank on a black background.
    fillGrid(shown_);
}

void BiosDevice::setMode(int mode) {
    if (mode == graphicsMode) {
        if (!hasEga()) fail("needs an EGA or VGA colour display (video mode 0Eh)");
        setBiosMode(egaGraphicsMode);
        if (biosMode_ != egaGraphicsMode) fail("the display refused video mode 0Eh (640 x 200, 16 colours)");
    } else {
        setBiosMode(colourTextMode);
        if (biosMode_ != colourTextMode) fail("the display refused video mode 03h (80 x 25 colour text)");
        hideCursor();
    }
}

void BiosDevice::hideCursor() {
    cursorShape_ = interrupt<0x10>({.ax = word(0x03, 0), .bx = 0}).cx;
    interrupt<0x10>({.ax = word(0x01, 0), .cx = hiddenCursorShape});
    cursorHidden_ = true;
}

void BiosDevice::showCursor() {
    if (!cursorHidden_) return;
    interrupt<0x10>({.ax = word(0x01, 0), .cx = cursorShape_});
    cursorHidden_ = false;
}

void BiosDevice::writeCells(int row, int column, Cell cell, int count) {
    moveBiosCursor(row, column);
    // Function 09h writes at the cursor: in text mode the colour is the attribute (black
    // background); in mode 0Eh the character's pixels take the colour, the rest black.
    interrupt<0x10>({.ax = word(0x09, static_cast<std::uint8_t>(cell.ch)),
                     .bx = word(0, cell.fg & 0x0F),
                     .cx = static_cast<std::uint16_t>(count)});
}

void BiosDevice::present(const Screen& screen, std::uint32_t changedRows) {
    bool wrote = false;
    for (int r = 0; r < screenRows; ++r) {
        if ((changedRows & rowBit(r + 1)) == 0) continue;
        const Cell* wanted = screen.cells[r];
        Cell* shown = shown_[r];
        int c = 0;
        while (c < screenColumns) {
            if (wanted[c] == shown[c]) {
                ++c;
                continue;
            }
            // A run of equal cells that all differ from the display takes one call.
            int end = c + 1;
            while (end < screenColumns && wanted[end] == wanted[c] && !(shown[end] == wanted[c])) ++end;
            writeCells(r, c, wanted[c], end - c);
            wrote = true;
            for (int i = c; i < end; ++i) shown[i] = wanted[c];
            c = end;
        }
    }
    // Below the last row the cursor is off the screen on every adapter, also where the
    // hidden shape is not honoured.
    if (wrote && cursorHidden_) moveBiosCursor(screenRows, 0);
}

bool BiosDevice::pollKey(Key& key) {
    if (interrupt<0x16>({.ax = word(0x01, 0)}).zero) return false;
    key = waitKey();
    return true;
}

Key BiosDevice::waitKey() { return keyFromBios(interrupt<0x16>({.ax = word(0x00, 0)}).ax); }

ClockTime BiosDevice::clockTime() {
    const Registers r = interrupt<0x1A>({.ax = word(0x00, 0)});
    return clockFromTicks(static_cast<std::uint32_t>(r.cx) << 16 | r.dx);
}

void BiosDevice::fail(const char* report) {
    // A screen the program drew is given up for a text mode with the cursor at the top;
    // otherwise the report comes under what the screen showed.
    if (modeChanged_) setBiosMode(isTextMode(startMode_) ? startMode_ : colourTextMode);
    char line[160];
    int n = append(line, 0, 150, name_);
    n = append(line, n, 150, ": ");
    n = append(line, n, 150, report);
    n = append(line, n, 160, "\r\n");
    abort_(Text(line, static_cast<std::uint16_t>(n)));
    __builtin_unreachable();
}

void BiosDevice::finish(int row, int column) {
    if (biosMode_ != startMode_) {
        setBiosMode(startMode_);
        return;
    }
    moveBiosCursor(row - 1, column - 1);
    showCursor();
}

}  // namespace quenlix
