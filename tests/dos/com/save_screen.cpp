// SAVESCR file: saves the colour text screen for a test to read: the 4000 bytes at
// B800:0000 (character and attribute of each cell), then the BIOS video mode, the cursor's
// row and column and its shape (start and end lines), then the exit status and the kind of
// ending of the program that ran before (int 21h function 4Dh), one byte each, the
// number of keystrokes left in the BIOS keyboard buffer (one byte), and the rows of text
// less one and the character height as the BIOS keeps them (0040:0084 and 0040:0085).
#include "dos/bios/interrupt.hpp"
#include "dos/far_memory.hpp"
#include "tests/dos/com/arguments.hpp"

using namespace quenlix::dos;

namespace {

std::uint16_t biosWord(quenlix::FarMemory& memory, std::uint16_t offset) {
    return static_cast<std::uint16_t>(memory.readByte(0x40, offset) | memory.readByte(0x40, offset + 1) << 8);
}

// Keystrokes between the buffer's head and tail, wherever the buffer lies.
int keysWaiting(quenlix::FarMemory& memory) {
    const int head = biosWord(memory, 0x1A);
    const int tail = biosWord(memory, 0x1C);
    const int size = biosWord(memory, 0x82) - biosWord(memory, 0x80);
    return (tail - head + size) % size / 2;
}

}  // namespace

extern "C" int dosMain() {
    quenlix::Text rest = commandTail();
    char name[80];
    if (!nextWord(rest, name, sizeof name)) usageError("usage: SAVESCR file");

    static std::uint8_t image[4000 + 10];
    quenlix::FarMemory memory;
    for (std::uint16_t i = 0; i < 4000; ++i) image[i] = memory.readByte(0xB800, i);
    const Registers mode = interrupt<0x10>({.ax = word(0x0F, 0)});
    const Registers cursor = interrupt<0x10>({.ax = word(0x03, 0), .bx = 0});
    image[4000] = low(mode.ax);
    image[4001] = high(cursor.dx);
    image[4002] = low(cursor.dx);
    image[4003] = high(cursor.cx);
    image[4004] = low(cursor.cx);
    const Registers ended = interrupt<0x21>({.ax = word(0x4D, 0)});
    image[4005] = low(ended.ax);
    image[4006] = high(ended.ax);
    image[4007] = static_cast<std::uint8_t>(keysWaiting(memory));
    image[4008] = memory.readByte(0x40, 0x84);
    image[4009] = memory.readByte(0x40, 0x85);

    const int file = createFile(name);
    if (file < 0) usageError("SAVESCR: cannot create the file");
    if (!writeFile(file, image, sizeof image) || !closeFile(file)) usageError("SAVESCR: cannot write the file");
    return 0;
}
