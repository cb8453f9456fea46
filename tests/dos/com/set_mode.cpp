// SETMODE mode: sets the BIOS video mode (hexadecimal, int 10h function 00h), so that a
// program started after it finds that mode in force.
#include "dos/bios/interrupt.hpp"
#include "tests/dos/com/arguments.hpp"

using namespace quenlix::dos;

extern "C" int dosMain() {
    quenlix::Text rest = commandTail();
    char text[8];
    std::uint16_t mode = 0;
    if (!nextWord(rest, text, sizeof text) || !parseHex16(text, mode) || mode > 0x7F) usageError("usage: SETMODE mode");
    interrupt<0x10>({.ax = word(0x00, static_cast<std::uint8_t>(mode))});
    return 0;
}
