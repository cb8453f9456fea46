#pragma once
// Memory read where it lies, segment:offset, from 16-bit code.
#include <cstdint>

namespace quenlix::dos {

// The byte, word or double word at segment:offset, loaded through FS, which nothing else
// keeps; volatile, as the BIOS's interrupts change the memory it keeps its data in.
template <typename T>
inline T farRead(std::uint16_t segment, std::uint16_t offset) {
    static_assert(sizeof(T) == 1 || sizeof(T) == 2 || sizeof(T) == 4);
    T value;
    asm volatile("movw %w1, %%fs\n\tmov %%fs:(%2), %0"
                 : "=q"(value)
                 : "r"(segment), "r"(static_cast<std::uint32_t>(offset)));
    return value;
}

}  // namespace quenlix::dos
