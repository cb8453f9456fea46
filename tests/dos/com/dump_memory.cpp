// DUMPMEM segment file: writes the 64 KB of a segment (hexadecimal), read as the programs
// read it. DUMPMEM FONT8 file, DUMPMEM FONT14 file, DUMPMEM FONT16 file: writes the BIOS's
// 8 x 8 font of characters 0 to 127 (graphics modes), or its 8 x 14 (EGA text mode) or
// 8 x 16 font (VGA text mode) of all 256.
// DUMPMEM BLOCK file: writes two words, the segment DOS loaded DUMPMEM at and the word at
// offset 2 of its program segment prefix (the segment after its memory block), so that a
// test knows how much memory a .COM program started the same way gets.
#include "dos/bios/interrupt.hpp"
#include "dos/far_memory.hpp"
#include "tests/dos/com/arguments.hpp"

using namespace quenlix::dos;

namespace {

// Writes count bytes from segment:offset on; false on a write error.
bool dump(int file, FarPointer from, std::uint32_t count) {
    static std::uint8_t chunk[2048];
    quenlix::FarMemory memory;
    std::uint32_t done = 0;
    while (done < count) {
        const std::uint16_t n = static_cast<std::uint16_t>(count - done < sizeof chunk ? count - done : sizeof chunk);
        for (std::uint16_t i = 0; i < n; ++i)
            chunk[i] = memory.readByte(from.segment, static_cast<std::uint16_t>(from.offset + done + i));
        if (!writeFile(file, chunk, n)) return false;
        done += n;
    }
    return true;
}

bool same(const char* a, const char* b) {
    while (*a != 0 && *a == *b) ++a, ++b;
    return *a == *b;
}

}  // namespace

extern "C" int dosMain() {
    quenlix::Text rest = commandTail();
    char what[8];
    char name[80];
    if (!nextWord(rest, what, sizeof what) || !nextWord(rest, name, sizeof name))
        usageError("usage: DUMPMEM segment file | DUMPMEM FONT8|FONT14|FONT16 file | DUMPMEM BLOCK file");

    FarPointer from{0, 0};
    std::uint32_t count = 65536;
    if (same(what, "FONT8")) {
        from = biosFont(3);
        count = 128 * 8;
    } else if (same(what, "FONT14")) {
        from = biosFont(2);
        count = 256 * 14;
    } else if (same(what, "FONT16")) {
        from = biosFont(6);
        count = 256 * 16;
    } else if (same(what, "BLOCK")) {
        std::uint16_t block[2];
        asm("movw %%cs, %0" : "=r"(block[0]));
        quenlix::FarMemory memory;
        block[1] = static_cast<std::uint16_t>(memory.readByte(block[0], 2) | memory.readByte(block[0], 3) << 8);
        const int file = createFile(name);
        if (file < 0 || !writeFile(file, block, sizeof block) || !closeFile(file))
            usageError("DUMPMEM: cannot write the file");
        return 0;
    } else if (!parseHex16(what, from.segment)) {
        usageError("DUMPMEM: the segment must be one to four hexadecimal digits");
    }

    const int file = createFile(name);
    if (file < 0) usageError("DUMPMEM: cannot create the file");
    if (!dump(file, from, count) || !closeFile(file)) usageError("DUMPMEM: cannot write the file");
    return 0;
}
