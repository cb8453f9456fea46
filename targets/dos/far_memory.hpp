#pragma once
// The searched memory on DOS: each byte read where it lies, segment:offset, through FS.
#include <cstdint>

#include "dos/bios/far_read.hpp"
#include "search/memory_reader.hpp"

namespace quenlix {

class FarMemory final : public MemoryReader {
public:
    std::uint8_t readByte(std::uint16_t segment, std::uint16_t offset) override {
        return dos::farRead<std::uint8_t>(segment, offset);
    }

    // The walk's skip over bytes that start nothing: one load, a range test and a count per
    // byte, the same bytes in the same order as readByte would read them.
    [[gnu::always_inline]] std::uint32_t skipOutside(std::uint16_t segment, std::uint32_t offset, std::uint32_t count,
                                                     std::uint8_t low, std::uint8_t high,
                                                     std::uint8_t& found) override {
        if (count == 0) return 0;
        std::uint32_t next = offset;  // SI: just past the last byte read
        std::uint32_t left = count;
        std::uint8_t value;
        asm volatile(
            "movw %w[segment], %%fs\n"
            "1:\n\t"
            "lodsb %%fs:(%%si), %%al\n\t"
            "subb %[low], %%al\n\t"
            "cmpb %[span], %%al\n\t"
            "jbe 2f\n\t"
            "decl %%ecx\n\t"
            "jnz 1b\n"
            "2:"
            : "+S"(next), "+c"(left), "=&a"(value)
            : [segment] "r"(segment), [low] "q"(low), [span] "q"(static_cast<std::uint8_t>(high - low))
            : "cc");
        if (left == 0) return count;
        found = static_cast<std::uint8_t>(value + low);
        // SI counts in 16 bits, so past offset FFFF it is 0 again.
        return static_cast<std::uint16_t>(next - 1 - offset);
    }

    // The walk's skip over steps that start nothing, over the loops below.
    std::uint32_t skipQuiet(std::uint16_t segment, std::uint32_t offset, std::uint32_t count, std::uint8_t low,
                            std::uint8_t high, int shortest, char* head, std::uint32_t& next) override {
        return skipQuietOver(*this, segment, offset, count, low, high, shortest, head, next);
    }

    // The run's bytes: a load, a store, a look-up of the class and a test per byte, the same
    // bytes in the same order as readByte would read them. ES is DS in a .COM; XLAT looks
    // the class up at DS:BX.
    std::uint32_t copyRun(std::uint16_t segment, std::uint32_t offset, std::uint32_t count,
                          const std::uint8_t (&classes)[256], char* out, std::uint8_t& seen) override {
        if (count == 0) return 0;
        std::uint32_t next = offset;
        char* to = out;
        std::uint32_t left = count;
        std::uint8_t kinds = seen;
        std::uint32_t scratch;
        // The or sets the sign flag from the class's endsRun bit: seen never has it before.
        asm volatile(
            "movw %w[segment], %%fs\n"
            "1:\n\t"
            "lodsb %%fs:(%%si), %%al\n\t"
            "stosb\n\t"
            "xlatb\n\t"
            "orb %%al, %[kinds]\n\t"
            "js 2f\n\t"
            "decl %%ecx\n\t"
            "jnz 1b\n"
            "2:"
            : "+S"(next), "+D"(to), "+c"(left), [kinds] "+q"(kinds), "=&a"(scratch)
            : [segment] "r"(segment), "b"(classes)
            : "cc", "memory");
        seen = kinds;
        return count - left;
    }
};

}  // namespace quenlix
