#include "dos/bios/bios_device.hpp"

#include "console/palette.hpp"
#include "dos/bios/bios_clock.hpp"
#include "dos/bios/bios_keys.hpp"
#include "dos/bios/display_update.hpp"
#include "dos/bios/far_read.hpp"
#include "dos/bios/interrupt.hpp"

namespace quenlix {

using dos::farRead;
using dos::interrupt;
using dos::low;
using dos::Registers;
using dos::word;

namespace {

constexpr std::uint8_t egaGraphicsMode = 0x0E;  // 640 x 200, 16 colours
constexpr std::uint8_t colourTextMode = 0x03;   // 80 x 25, 16 colours
constexpr std::uint16_t hiddenCursorShape = 0x2000;

// Mode 0Eh: four planes at A000:0000, 80 bytes a scan line, a cell 8 lines of one byte.
constexpr std::uint16_t egaSegment = 0xA000;
constexpr int lineBytes = 80;
constexpr int rowBytes = lineBytes * 8;
// The sequencer's map mask (index 2 at port 3C4h): the planes that a write reaches. The
// BIOS leaves it at all four, as the device leaves it after every write.
constexpr std::uint16_t sequencerPort = 0x3C4;
constexpr std::uint8_t mapMaskIndex = 2;
constexpr std::uint8_t allPlanes = 0x0F;
// Where the BIOS keeps the keyboard's flags: bit 4 of this byte, an enhanced keyboard.
constexpr std::uint16_t keyboardFlags3 = 0x96;
constexpr std::uint8_t enhancedKeyboard = 0x10;
// The int 1Fh vector, which points at the 8 x 8 font of characters 128 to 255.
constexpr std::uint16_t upperFontVector = 0x1F * 4;
// Where an EGA or later BIOS keeps the rows of text less one, and the character height.
constexpr std::uint16_t textRowsLess1 = 0x84;
constexpr std::uint16_t characterHeight = 0x85;

std::uint16_t biosDataWord(std::uint16_t offset) { return farRead<std::uint16_t>(biosDataSegment, offset); }

// The planes that the writes after it reach, one bit each.
inline void mapMask(std::uint8_t planes) {
    asm volatile("outw %w0, %w1" : : "a"(word(planes, mapMaskIndex)), "Nd"(sequencerPort));
}

// Points GS at the display memory, for the stores below; the BIOS may have changed it.
inline void reachPlanes() { asm volatile("movw %w0, %%gs" : : "r"(egaSegment)); }

// The eight lines of a glyph into one cell at offset (its top line), in the planes enabled.
inline void storeGlyph(std::uint32_t offset, const std::uint8_t* glyph) {
    asm volatile(
        "movl (%[glyph]), %%eax\n\t"
        "movb %%al, %%gs:(%[at])\n\t"
        "movb %%ah, %%gs:80(%[at])\n\t"
        "shrl $16, %%eax\n\t"
        "movb %%al, %%gs:160(%[at])\n\t"
        "movb %%ah, %%gs:240(%[at])\n\t"
        "movl 4(%[glyph]), %%eax\n\t"
        "movb %%al, %%gs:320(%[at])\n\t"
        "movb %%ah, %%gs:400(%[at])\n\t"
        "shrl $16, %%eax\n\t"
        "movb %%al, %%gs:480(%[at])\n\t"
        "movb %%ah, %%gs:560(%[at])"
        :
        : [glyph] "r"(glyph), [at] "r"(offset)
        : "eax", "memory");
}

// Zeros in the eight lines of one cell at offset, in the planes enabled.
inline void clearCell(std::uint32_t offset) {
    asm volatile(
        "movb $0, %%gs:(%[at])\n\t"
        "movb $0, %%gs:80(%[at])\n\t"
        "movb $0, %%gs:160(%[at])\n\t"
        "movb $0, %%gs:240(%[at])\n\t"
        "movb $0, %%gs:320(%[at])\n\t"
        "movb $0, %%gs:400(%[at])\n\t"
        "movb $0, %%gs:480(%[at])\n\t"
        "movb $0, %%gs:560(%[at])"
        :
        : [at] "r"(offset)
        : "memory");
}

// count zero double words from offset on in every plane.
inline void fillZeroWords(std::uint16_t offset, std::uint16_t count) {
    std::uint32_t at = offset;
    std::uint32_t n = count;
    asm volatile("pushw %%es\n\tmovw %w[segment], %%es\n\trep stosl\n\tpopw %%es"
                 : "+D"(at), "+c"(n)
                 : "a"(0), [segment] "r"(egaSegment)
                 : "memory");
}

// The mode the BIOS reports, without the keep-the-screen flag of bit 7.
std::uint8_t currentBiosMode() { return low(interrupt<0x10>({.ax = word(0x0F, 0)}).ax) & 0x7F; }

// An EGA or later answers the request for its configuration; older displays leave BL alone.
bool hasEga() { return low(interrupt<0x10>({.ax = word(0x12, 0), .bx = word(0, 0x10)}).bx) != 0x10; }

bool isTextMode(std::uint8_t biosMode) { return biosMode <= 3 || biosMode == 7; }

// The rows of text the BIOS shows, or 0 where it does not say (before the EGA).
std::uint8_t textRows() {
    const std::uint8_t rowsLess1 = farRead<std::uint8_t>(biosDataSegment, textRowsLess1);
    return rowsLess1 == 0 ? 0 : static_cast<std::uint8_t>(rowsLess1 + 1);
}

// Function 11h's load of the ROM font of that character height, which sets as many rows as
// fit: 8 x 8 (43 rows on an EGA, 50 on a VGA), 8 x 14 or 8 x 16; 8 x 8 for any other.
std::uint16_t romFontLoad(std::uint8_t height) {
    if (height == 14) return 0x1111;
    if (height == 16) return 0x1114;
    return 0x1112;
}

// An int 10h call whose results the device does not read, without the Registers that
// interrupt() copies in and out: the calls of every present. BP and ES are kept, and the
// direction flag cleared, as interrupt() does; bp goes in BP (function 13h's ES:BP).
inline void video(std::uint16_t ax, std::uint16_t bx, std::uint16_t cx, std::uint16_t dx, std::uint16_t bp = 0) {
    asm volatile(
        "pushl %%ebp\n\t"
        "pushw %%es\n\t"
        "movw %%si, %%bp\n\t"
        "int $0x10\n\t"
        "popw %%es\n\t"
        "popl %%ebp\n\t"
        "cld"
        : "+a"(ax), "+b"(bx), "+c"(cx), "+d"(dx), "+S"(bp)
        :
        : "di", "cc", "memory");
}

// The planes a cell's glyph goes into in mode 0Eh: none for one that shows nothing.
[[gnu::always_inline]] inline std::uint8_t planesOf(Cell cell) {
    return cell.ch == ' ' ? 0 : static_cast<std::uint8_t>(cell.fg & 0x0F);
}

// Characters the BIOS's teletype output acts on rather than draws.
bool isTeletypeControl(char ch) { return ch == 7 || ch == 8 || ch == 10 || ch == 13; }

// Appends a zero-terminated text; returns the new length.
int append(char* out, int n, int capacity, const char* text) {
    while (*text != 0 && n < capacity) out[n++] = *text++;
    return n;
}

}  // namespace

// The device as updateDisplay drives it (display_update.hpp).
class BiosDevice::Display {
public:
    explicit Display(BiosDevice& device) : device_(device), graphics_(device.biosMode_ == egaGraphicsMode) {}

    // Rows top to bottom, whole.
    [[gnu::noinline]] void erase(int top, int bottom) {
        if (!graphics_) {
            // Function 06h with no lines to scroll clears the window, in black (attribute 0).
            video(word(0x06, 0), 0, word(static_cast<std::uint8_t>(top), 0),
                  word(static_cast<std::uint8_t>(bottom), screenColumns - 1));
            return;
        }
        // Whole rows lie end to end in the planes: one fill.
        fillZeroWords(static_cast<std::uint16_t>(top * rowBytes),
                      static_cast<std::uint16_t>((bottom - top + 1) * rowBytes / 4));
    }

    // One cell: in graphics, the walk's every frame, here; in text mode as write does.
    [[gnu::always_inline]] void writeOne(int row, int column, const Cell* cell) {
        if (graphics_) {
            device_.drawCell(static_cast<std::uint32_t>(row * rowBytes + column), *cell);
            return;
        }
        write(row, column, cell, 1, false);
    }

    // count cells from row, column on, as updateDisplay's contract says.
    [[gnu::noinline]] bool write(int row, int column, const Cell* cells, int count, bool overBlank) {
        if (graphics_) return writeGlyphs(static_cast<std::uint32_t>(row * rowBytes + column), cells, count, overBlank);
        writeText(row, column, cells, count);
        for (int i = 0; i < count; ++i)
            if (!(cells[i] == blankCell)) return true;
        return false;
    }

private:
    // Through the BIOS, in text mode: as few calls as the teletype's controls allow.
    void writeText(int row, int column, const Cell* cells, int count) {
        if (count == 1) {
            device_.writeCell(row, column, cells[0]);
            return;
        }
        int start = 0;
        for (int i = 0; i <= count; ++i) {
            // The teletype output of function 13h would act on a control character, and
            // after the last cell of the screen it would scroll: those go one by one.
            const bool alone = i < count && (isTeletypeControl(cells[i].ch) ||
                                             (row == screenRows - 1 && column + i == screenColumns - 1));
            if (i < count && !alone) continue;
            if (i - start == 1) device_.writeCell(row, column + start, cells[start]);
            if (i - start > 1) device_.writeString(row, column + start, cells + start, i - start);
            if (alone) device_.writeCell(row, column + i, cells[i]);
            start = i + 1;
        }
    }

    // The cells from offset on, each a glyph in its colour on black: for each run of one
    // colour the glyphs go into the colour's planes and zeros into the others, unless the
    // cells showed nothing, which leaves zeros in every plane. Returns whether any shows.
    bool writeGlyphs(std::uint32_t offset, const Cell* cells, int count, bool overBlank) {
        bool shows = false;
        for (int i = 0; i < count;) {
            const std::uint8_t colour = planesOf(cells[i]);
            int end = i + 1;
            while (end < count && planesOf(cells[end]) == colour) ++end;
            if (colour != 0) {
                shows = true;
                mapMask(colour);
                for (int k = i; k < end; ++k)
                    storeGlyph(offset + static_cast<std::uint32_t>(k), device_.glyph(cells[k].ch));
            }
            if (colour != allPlanes && !overBlank) {
                mapMask(allPlanes & ~colour);
                for (int k = i; k < end; ++k) clearCell(offset + static_cast<std::uint32_t>(k));
            }
            i = end;
        }
        mapMask(allPlanes);
        return shows;
    }

    BiosDevice& device_;
    bool graphics_;
};

BiosDevice::BiosDevice(const char* name, End end)
    : name_(name),
      end_(end),
      startMode_(currentBiosMode()),
      startRows_(textRows()),
      startCharHeight_(farRead<std::uint8_t>(biosDataSegment, characterHeight)),
      biosMode_(startMode_) {
    if ((farRead<std::uint8_t>(biosDataSegment, keyboardFlags3) & enhancedKeyboard) != 0) takeKeyFunction_ = 0x10;
}

void BiosDevice::setBiosMode(std::uint8_t biosMode) {
    interrupt<0x10>({.ax = word(0x00, biosMode)});
    biosMode_ = currentBiosMode();
    modeChanged_ = true;
    cursorHidden_ = false;
    // A mode set clears the display and puts the cursor at the top left.
    shownBlank_ = allRows;
    cursorRow_ = 0;
    cursorColumn_ = 0;
}

void BiosDevice::giveBackRows() {
    if (biosMode_ != startMode_ || !isTextMode(startMode_) || startRows_ == 0 || textRows() == startRows_) return;
    // Into block 0, the one shown.
    interrupt<0x10>({.ax = romFontLoad(startCharHeight_), .bx = 0});
}

void BiosDevice::readFont() {
    if (fontRead_) return;
    const dos::FarPointer font = dos::biosFont(3);
    auto* bytes = &font_[0][0];
    for (std::uint16_t i = 0; i < sizeof font_; ++i)
        bytes[i] = farRead<std::uint8_t>(font.segment, static_cast<std::uint16_t>(font.offset + i));
    upperFontOffset_ = farRead<std::uint16_t>(0, upperFontVector);
    upperFontSegment_ = farRead<std::uint16_t>(0, upperFontVector + 2);
    fontRead_ = true;
}

void BiosDevice::setMode(int mode) {
    if (mode == graphicsMode) {
        if (!hasEga()) fail("needs an EGA or VGA colour display (video mode 0Eh)");
        setBiosMode(egaGraphicsMode);
        if (biosMode_ != egaGraphicsMode) fail("the display refused video mode 0Eh (640 x 200, 16 colours)");
        readFont();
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

void BiosDevice::moveBiosCursor(int row, int column) {
    if (row == cursorRow_ && column == cursorColumn_) return;
    video(word(0x02, 0), 0, 0, word(static_cast<std::uint8_t>(row), static_cast<std::uint8_t>(column)));
    cursorRow_ = row;
    cursorColumn_ = column;
}

void BiosDevice::writeCell(int row, int column, Cell cell) {
    moveBiosCursor(row, column);
    // Function 09h writes at the cursor: in text mode the colour is the attribute, on black.
    video(word(0x09, static_cast<std::uint8_t>(cell.ch)), word(0, cell.fg & 0x0F), 1, 0);
}

void BiosDevice::writeString(int row, int column, const Cell* cells, int count) {
    // Function 13h, mode 2: character and attribute pairs at ES:BP, as the model's cells lie
    // (ES is DS in a .COM); the cursor stays.
    video(word(0x13, 0x02), 0, static_cast<std::uint16_t>(count),
          word(static_cast<std::uint8_t>(row), static_cast<std::uint8_t>(column)),
          static_cast<std::uint16_t>(reinterpret_cast<std::uintptr_t>(cells)));
}

inline void BiosDevice::stopIfAsked() {
    // Head and tail in one read: an empty buffer, the common case, costs no more.
    const std::uint32_t ends = farRead<std::uint32_t>(biosDataSegment, keyBufferHead);
    if (static_cast<std::uint16_t>(ends) != ends >> 16) stopIfWaiting();
}

void BiosDevice::present(const Screen& screen, const ScreenChanges& changes) {
    stopIfAsked();
    if (biosMode_ == egaGraphicsMode) reachPlanes();
    Display display(*this);
    updateDisplay(display, shownBlank_, screen, changes);
    // Below the last row the cursor is off the screen on every adapter, also where the
    // hidden shape is not honoured; a write of one cell takes it away.
    if (cursorHidden_) moveBiosCursor(screenRows, 0);
}

void BiosDevice::presentCell(const Screen& screen, int row, int column) {
    if (biosMode_ != egaGraphicsMode) {
        presentAll(screen, row, column);
        return;
    }
    stopIfAsked();
    reachPlanes();
    drawCell(static_cast<std::uint32_t>(row * rowBytes + column), screen.cells[row][column]);
    shownBlank_ &= ~(1u << row);
}

void BiosDevice::presentAll(const Screen& screen, int row, int column) { Device::presentCell(screen, row, column); }

inline void BiosDevice::drawCell(std::uint32_t offset, Cell cell) {
    // The map mask is at all planes between writes, so a glyph in colour 15 needs no
    // change, nor one that shows nothing.
    const std::uint8_t colour = planesOf(cell);
    if (colour == 0) {
        clearCell(offset);
        return;
    }
    if (colour != allPlanes) mapMask(colour);
    storeGlyph(offset, glyph(cell.ch));
    if (colour != allPlanes) {
        mapMask(allPlanes & ~colour);
        clearCell(offset);
        mapMask(allPlanes);
    }
}

inline const std::uint8_t* BiosDevice::glyph(char ch) {
    const auto code = static_cast<std::uint8_t>(ch);
    return code < 128 ? font_[code] : upperGlyph(code);
}

const std::uint8_t* BiosDevice::upperGlyph(std::uint8_t code) {
    for (int line = 0; line < 8; ++line)
        upperGlyph_[line] = farRead<std::uint8_t>(
            upperFontSegment_, static_cast<std::uint16_t>(upperFontOffset_ + (code - 128) * 8 + line));
    return upperGlyph_;
}

void BiosDevice::stopIfWaiting() {
    if (runEndWaiting(biosDataWord)) stop();
}

void BiosDevice::stop() {
    // The keys typed ahead were for this run, not for the DOS prompt.
    while (!interrupt<0x16>({.ax = word(takeKeyFunction_ + 1, 0)}).zero)
        interrupt<0x16>({.ax = word(takeKeyFunction_, 0)});
    if (biosMode_ != startMode_) setBiosMode(startMode_);
    giveBackRows();
    end_(Text(), stoppedStatus);
    __builtin_unreachable();
}

std::uint16_t BiosDevice::takeBiosKey() {
    const std::uint16_t biosKey = interrupt<0x16>({.ax = word(takeKeyFunction_, 0)}).ax;
    if (endsRun(biosKey)) stop();
    return biosKey;
}

bool BiosDevice::pollKey(Key& key) {
    stopIfAsked();
    if (interrupt<0x16>({.ax = word(takeKeyFunction_ + 1, 0)}).zero) return false;
    key = keyFromBios(takeBiosKey());
    return true;
}

Key BiosDevice::waitKey() {
    stopIfAsked();
    return keyFromBios(takeBiosKey());
}

ClockTime BiosDevice::clockTime() {
    const Registers r = interrupt<0x1A>({.ax = word(0x00, 0)});
    return clockFromTicks(static_cast<std::uint32_t>(r.cx) << 16 | r.dx);
}

void BiosDevice::fail(const char* report) {
    // A screen the program drew is given up for a text mode with the cursor at the top;
    // otherwise the report comes under what the screen showed.
    if (modeChanged_) {
        setBiosMode(isTextMode(startMode_) ? startMode_ : colourTextMode);
        giveBackRows();
    }
    char line[160];
    int n = append(line, 0, 150, name_);
    n = append(line, n, 150, ": ");
    n = append(line, n, 150, report);
    n = append(line, n, 160, "\r\n");
    end_(Text(line, static_cast<std::uint16_t>(n)), failedStatus);
    __builtin_unreachable();
}

void BiosDevice::finish(int row, int column) {
    if (biosMode_ != startMode_) {
        setBiosMode(startMode_);
        giveBackRows();
        return;
    }
    giveBackRows();
    moveBiosCursor(row - 1, column - 1);
    showCursor();
}

}  // namespace quenlix
