#include "console/dos/bios_device.hpp"

#include "dos/dos_services.hpp"
#include "dos/interrupt.hpp"

namespace quenlix {

using dos::high;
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
    interrupt<0x10>({.ax = word(0x02, 0), .bx = 0, .dx = word(static_cast<std::uint8_t>(row), static_cast<std::uint8_t>(column))});
}

Key keyFrom(std::uint16_t biosKey) {
    const std::uint8_t ch = low(biosKey);
    const std::uint8_t scan = high(biosKey);
    // An extended key has no character: zero, or E0h from the enhanced keyboard's own keys.
    if (ch == 0 || (ch == 0xE0 && scan != 0)) return Key{{0, static_cast<char>(scan)}, 2};
    return Key{{static_cast<char>(ch), 0}, 1};
}

// Appends a zero-terminated text; returns the new length.
int append(char* out, int n, int capacity, const char* text) {
    while (*text != 0 && n < capacity) out[n++] = *text++;
    return n;
}

}  // namespace

BiosDevice::BiosDevice(const char* name) : name_(name), startMode_(currentBiosMode()), biosMode_(startMode_) {
    for (auto& row : shown_)
        for (auto& cell : row) cell = blankCell;
}

void BiosDevice::setBiosMode(std::uint8_t biosMode) {
    interrupt<0x10>({.ax = word(0x00, biosMode)});
    biosMode_ = currentBiosMode();
    cursorHidden_ = false;
    // A mode set clears the display: every cell is blank on a black background.
    for (auto& row : shown_)
        for (auto& cell : row) cell = blankCell;
}

void BiosDevice::setMode(int mode) {
    if (mode == 8) {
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

void BiosDevice::present(Screen& screen) {
    const std::uint32_t rows = screen.takeDirtyRows();
    for (int r = 0; r < screenRows; ++r) {
        if ((rows & (1u << r)) == 0) continue;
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
            for (int i = c; i < end; ++i) shown[i] = wanted[c];
            c = end;
        }
    }
}

bool BiosDevice::pollKey(Key& key) {
    if (interrupt<0x16>({.ax = word(0x01, 0)}).zero) return false;
    key = waitKey();
    return true;
}

Key BiosDevice::waitKey() { return keyFrom(interrupt<0x16>({.ax = word(0x00, 0)}).ax); }

ClockTime BiosDevice::clockTime() {
    const Registers r = interrupt<0x1A>({.ax = word(0x00, 0)});
    const std::uint32_t ticks = static_cast<std::uint32_t>(r.cx) << 16 | r.dx;
    // 1573040 ticks a day are 8640000 hundredths: 19663 ticks are 108000 hundredths. Split
    // so that no product exceeds 32 bits.
    std::uint32_t hundredths = ticks / 19663 * 108000 + ticks % 19663 * 108000 / 19663;
    if (hundredths > 8639999) hundredths = 8639999;
    return ClockTime{hundredths};
}

void BiosDevice::fail(const char* report) {
    if (!isTextMode(biosMode_)) setBiosMode(isTextMode(startMode_) ? startMode_ : colourTextMode);
    showCursor();
    char line[160];
    int n = append(line, 0, 150, name_);
    n = append(line, n, 150, ": ");
    n = append(line, n, 150, report);
    n = append(line, n, 160, "\r\n");
    dos::writeError(Text(line, static_cast<std::uint16_t>(n)));
    dos::exitProgram(1);
}

void BiosDevice::finish(int row, int column) {
    if (biosMode_ != startMode_) {
        setBiosMode(startMode_);
        return;
    }
    moveBiosCursor(row - 1, (column > screenColumns ? screenColumns : column) - 1);
    showCursor();
}

}  // namespace quenlix
