#pragma once
// Software interrupts into the BIOS and DOS from 16-bit code.
#include <cstdint>

namespace quenlix::dos {

struct Registers {
    std::uint16_t ax = 0;
    std::uint16_t bx = 0;
    std::uint16_t cx = 0;
    std::uint16_t dx = 0;
    std::uint16_t si = 0;
    std::uint16_t di = 0;
    bool carry = false;  // flags after the call
    bool zero = false;
};

constexpr std::uint16_t word(std::uint8_t high, std::uint8_t low) {
    return static_cast<std::uint16_t>(high << 8 | low);
}
constexpr std::uint8_t high(std::uint16_t w) { return static_cast<std::uint8_t>(w >> 8); }
constexpr std::uint8_t low(std::uint16_t w) { return static_cast<std::uint8_t>(w); }

// Calls interrupt `vector` with r and returns the registers it leaves. BP and ES are kept,
// since some BIOSes change them and the compiler relies on both, and the direction flag is
// cleared again, as a handler that returns with RETF 2 passes its own flags back.
template <std::uint8_t vector>
inline Registers interrupt(Registers r) {
    asm volatile(
        "pushl %%ebp\n\t"
        "pushw %%es\n\t"
        "int %[vector]\n\t"
        "popw %%es\n\t"
        "popl %%ebp\n\t"
        "cld"
        : "+a"(r.ax), "+b"(r.bx), "+c"(r.cx), "+d"(r.dx), "+S"(r.si), "+D"(r.di), "=@ccc"(r.carry), "=@ccz"(r.zero)
        : [vector] "i"(vector)
        : "memory");
    return r;
}

// Where a BIOS font lies: int 10h function 1130h with `which` in BH (2: the 8 x 14 font,
// 3: the 8 x 8 of characters 0 to 127, 6: the 8 x 16) gives it in ES:BP.
struct FarPointer {
    std::uint16_t segment;
    std::uint16_t offset;
};
inline FarPointer biosFont(std::uint8_t which) {
    FarPointer font;
    asm volatile(
        "pushl %%ebp\n\t"
        "pushw %%es\n\t"
        "int $0x10\n\t"
        "movw %%es, %%si\n\t"
        "movw %%bp, %%di\n\t"
        "popw %%es\n\t"
        "popl %%ebp\n\t"
        "cld"
        : "=S"(font.segment), "=D"(font.offset)
        : "a"(0x1130), "b"(word(which, 0))
        : "ecx", "edx", "cc", "memory");
    return font;
}

}  // namespace quenlix::dos
