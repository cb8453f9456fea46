// SETMODE mode [height]: sets the BIOS video mode (hexadecimal, int 10h function 00h), so
// that a program started after it finds that mode in force; with a character height (8, E
// or 10, hexadecimal), then loads the ROM font of that height (function 11h), which sets
// as many rows of text as fit: 43 or 50 with the 8 x 8 font.
#include "dos/bios/interrupt.hpp"
#include "tests/dos/com/arguments.hpp"

using namespace quenlix::dos;

extern "C" int dosMain() {
    quenlix::Text rest = commandTail();
    char text[8];
    std::uint16_t mode = 0;
    if (!nextWord(rest, text, sizeof text) || !parseHex16(text, mode) || mode > 0x7F)
        usageError("usage: SETMODE mode [height]");
    std::uint16_t load = 0;
    if (nextWord(rest, text, sizeof text)) {
        std::uint16_t height = 0;
        if (!parseHex16(text, height)) usageError("usage: SETMODE mode [height]");
        if (height == 8) load = 0x1112;
        if (height == 14) load = 0x1111;
        if (height == 16) load = 0x1114;
        if (load == 0) usageError("SETMODE: the ROM has fonts of height 8, E and 10 only");
    }
    interrupt<0x10>({.ax = word(0x00, static_cast<std::uint8_t>(mode))});
    if (load != 0) interrupt<0x10>({.ax = load, .bx = 0});
    return 0;
}
