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

    // The walk's skip over steps that start nothing in one loop, its counts in registers: SI
    // the offset (0 again past FFFF), CX the steps before the segment's end or the count,
    // DX the steps left beyond those, BL low and BH high - low.
    std::uint32_t skipQuiet(std::uint16_t segment, std::uint32_t offset, std::uint32_t count, std::uint8_t low,
                            std::uint8_t high, int shortest, char* head, std::uint32_t& next) override {
        // A step reads one byte at least.
        const std::uint32_t room = offset < segmentSize ? segmentSize - offset : 0;
        const std::uint32_t steps = count < room ? count : room;
        std::uint32_t at = offset;
        std::uint32_t before = steps;
        std::uint32_t beyond = 0;
        const std::uint32_t more = static_cast<std::uint32_t>(shortest - 1);
        std::uint32_t scratch;
        std::uint32_t bounds = low;
        asm volatile(
            "movw %[segment], %%fs\n\t"
            "movb %[span], %%bh\n\t"
            "jecxz 8f\n"
            "1:\n\t"
            "lodsb %%fs:(%%si), %%al\n\t"
            "subb %%bl, %%al\n\t"
            "cmpb %%bh, %%al\n\t"
            "jbe 3f\n\t"
            "decl %%ecx\n\t"
            "jnz 1b\n\t"
            "testw %%si, %%si\n\t"
            "jnz 8f\n\t"
            "movl $0x10000, %%esi\n\t"
            "jmp 8f\n"
            // A run byte: DX takes all the steps left, CX counts the run's first bytes.
            "3:\n\t"
            "addb %%bl, %%al\n\t"
            "movl %[head], %%edi\n\t"
            "stosb\n\t"
            "addl %%ecx, %%edx\n\t"
            "movl %[more], %%ecx\n\t"
            "jecxz 11f\n"
            "4:\n\t"
            "testw %%si, %%si\n\t"
            "jz 6f\n\t"
            "lodsb %%fs:(%%si), %%al\n\t"
            "stosb\n\t"
            "subb %%bl, %%al\n\t"
            "cmpb %%bh, %%al\n\t"
            "ja 5f\n\t"
            "decl %%ecx\n\t"
            "jnz 4b\n"
            // A run of shortest bytes: its step starts at its first.
            "11:\n\t"
            "subl %[more], %%esi\n\t"
            "decl %%esi\n\t"
            "movzwl %%si, %%esi\n\t"
            "jmp 8f\n"
            // Too short, ended by a byte outside: its step ends there.
            "5:\n\t"
            "decl %%edx\n\t"
            "testw %%si, %%si\n\t"
            "jz 7f\n\t"
            "testl %%edx, %%edx\n\t"
            "jz 8f\n\t"
            "movl $0x10000, %%ecx\n\t"
            "subl %%esi, %%ecx\n\t"
            "cmpl %%edx, %%ecx\n\t"
            "jbe 10f\n\t"
            "movl %%edx, %%ecx\n"
            "10:\n\t"
            "subl %%ecx, %%edx\n\t"
            "jmp 1b\n"
            // Too short, up to the segment's end.
            "6:\n\t"
            "decl %%edx\n\t"
            "movl $0x10001, %%esi\n\t"
            "jmp 8f\n"
            "7:\n\t"
            "movl $0x10000, %%esi\n"
            "8:"
            : "+S"(at), "+c"(before), "+d"(beyond), "=&D"(scratch), "+b"(bounds)
            : [segment] "rm"(segment), [span] "qm"(static_cast<std::uint8_t>(high - low)), [head] "rm"(head),
              [more] "rm"(more)
            : "eax", "cc", "memory");
        next = at;
        return steps - beyond;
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
