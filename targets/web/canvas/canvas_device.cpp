#include "web/canvas/canvas_device.hpp"

#include <emscripten.h>

#include "console/palette.hpp"

namespace quenlix {

namespace {

// Characters 0 to 127 of the VGA BIOS's 8 x 8 font, eight rows of a character each.
constexpr std::uint8_t font[128 * 8] = {
#include "vga_font.inc"
};

// The PC's sixteen colours as the canvas's RGBA words (red in the low byte, alpha opaque).
constexpr std::uint32_t rgba(std::uint32_t rgb) {
    return 0xFF000000u | (rgb & 0xFF) << 16 | (rgb & 0xFF00) | rgb >> 16;
}
constexpr std::uint32_t palette[colourCount] = {
    rgba(pcRgb[0]),  rgba(pcRgb[1]),  rgba(pcRgb[2]),  rgba(pcRgb[3]),  rgba(pcRgb[4]),  rgba(pcRgb[5]),
    rgba(pcRgb[6]),  rgba(pcRgb[7]),  rgba(pcRgb[8]),  rgba(pcRgb[9]),  rgba(pcRgb[10]), rgba(pcRgb[11]),
    rgba(pcRgb[12]), rgba(pcRgb[13]), rgba(pcRgb[14]), rgba(pcRgb[15]),
};

// What the page shows: one picture, drawn here, put on the canvas by the page.
std::uint32_t picture[pictureHeight][pictureWidth];

// A key as the page queues it: 0 for none, else length | first code << 8 | second << 16.
Key unpackKey(int packed) {
    Key key;
    key.length = static_cast<std::uint8_t>(packed & 0xFF);
    key.codes[0] = static_cast<char>((packed >> 8) & 0xFF);
    key.codes[1] = static_cast<char>((packed >> 16) & 0xFF);
    return key;
}

// clang-format off
EM_JS(void, pageTakePicture, (const void* pixels, int width, int height), {
    Module.page.takePicture(HEAPU8, pixels, width, height);
});
EM_JS(void, pageShowRows, (std::uint32_t rows), { Module.page.showRows(rows >>> 0); });
EM_JS(int, pageTakeKey, (), { return Module.page.takeKey(); });
// Waits until milliseconds have passed since the last such turn ended, or a key comes.
EM_ASYNC_JS(void, pageNextTurn, (double milliseconds), { await Module.page.nextTurn(milliseconds); });
EM_ASYNC_JS(int, pageNextKey, (), { return await Module.page.nextKey(); });
EM_JS(std::uint32_t, pageClock, (), {
    const now = new Date();
    const seconds = (now.getHours() * 60 + now.getMinutes()) * 60 + now.getSeconds();
    return seconds * 100 + Math.floor(now.getMilliseconds() / 10);
});
// The program waits for a key with nothing moving on the screen: a report is up.
EM_JS(void, pageWaitingForKey, (), { Module.page.waitingForKey(); });
EM_JS(void, pageFail, (const char* report), { Module.page.fail(UTF8ToString(report)); });
// clang-format on

}  // namespace

CanvasDevice::CanvasDevice() { pageTakePicture(picture, pictureWidth, pictureHeight); }

void CanvasDevice::setMode(int mode) { mode_ = mode; }

void CanvasDevice::present(const Screen& screen, const ScreenChanges& changes) {
    screen_ = &screen;
    pending_.add(changes);
}

bool CanvasDevice::pollKey(Key& key) {
    show();
    int packed = pageTakeKey();
    if (packed == 0) {
        pageNextTurn(1000.0 / pollsPerSecond);
        packed = pageTakeKey();
    }
    if (packed == 0) return false;
    key = unpackKey(packed);
    return true;
}

Key CanvasDevice::waitKey() {
    show();
    pageWaitingForKey();
    const int packed = pageTakeKey();
    return unpackKey(packed != 0 ? packed : pageNextKey());
}

ClockTime CanvasDevice::clockTime() { return ClockTime{pageClock()}; }

void CanvasDevice::finish(int row, int column) {
    show();
    if (mode_ == 0) {
        drawCursor(row, column);
        pageShowRows(rowBit(row));
    }
}

void CanvasDevice::fail(const char* report) {
    pageFail(report);
    __builtin_trap();
}

void CanvasDevice::show() {
    const std::uint32_t rows = pending_.rows() & allRows;
    if (screen_ == nullptr || rows == 0) return;
    // An erased row is drawn whole from the model, which holds its blank cells and runs.
    for (std::uint32_t erased = pending_.erased & allRows; erased != 0; erased &= erased - 1)
        drawCells(__builtin_ctz(erased) + 1, 1, screenColumns);
    for (std::uint32_t runs = pending_.runs & ~pending_.erased & allRows; runs != 0; runs &= runs - 1) {
        const int r = __builtin_ctz(runs);
        drawCells(r + 1, pending_.first[r] + 1, pending_.last[r] + 1);
    }
    pageShowRows(rows);
    pending_.shown();
}

void CanvasDevice::drawCells(int row, int first, int last) {
    for (int column = first; column <= last; ++column) {
        const Cell& cell = screen_->at(row, column);
        const auto code = static_cast<std::uint8_t>(cell.ch);
        const std::uint8_t* glyph = font + (code < 128 ? code : 0) * 8;
        const std::uint32_t ink = palette[cell.fg & 15];
        const std::uint32_t paper = palette[0];
        for (int line = 0; line < 16; ++line) {
            std::uint32_t* pixel = &picture[(row - 1) * 16 + line][(column - 1) * 8];
            const std::uint8_t bits = glyph[line / 2];
            for (int x = 0; x < 8; ++x) pixel[x] = (bits & (0x80 >> x)) ? ink : paper;
        }
    }
}

void CanvasDevice::drawCursor(int row, int column) {
    const std::uint32_t ink = palette[screen_ != nullptr ? screen_->at(row, column).fg & 15 : 7];
    for (int line = 14; line < 16; ++line)
        for (int x = 0; x < 8; ++x) picture[(row - 1) * 16 + line][(column - 1) * 8 + x] = ink;
}

}  // namespace quenlix
