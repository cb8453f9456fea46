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

    // The walk's steps that start no message in one loop, each byte read once: a load, a
    // range test and a count for a byte that is no run byte; a load, a store, a look-up of
    // its class (XLAT, at DS:BX) and a test for a run's byte, its run tested as it ends.
    // Registers: SI the offset (0 again past FFFF), CX the steps before the segment's end or
    // the count, DX the steps left beyond those (all that are left, within a run), DI where
    // the run's next byte goes (ES is DS in a .COM), AH its bytes' classes or-ed.
    std::uint32_t findMessage(std::uint16_t segment, std::uint32_t offset, std::uint32_t count, FoundMessage& found,
                              std::uint32_t& next) override {
        const std::uint32_t room = offset < segmentSize ? segmentSize - offset : 0;
        std::uint32_t at = offset;
        std::uint32_t before = count < room ? count : room;
        std::uint32_t beyond = count - before;
        char* const chars = found.chars;
        char* end = chars;
        std::uint16_t start = 0;  // one past the run's first offset
        std::uint32_t scratch;
        asm volatile(
            "movw %[segment], %%fs\n\t"
            "testl %%ecx, %%ecx\n\t"
            "jz 90f\n"
            "1:\n\t"
            "lodsb %%fs:(%%si), %%al\n\t"
            "subb %[low], %%al\n\t"
            "cmpb %[span], %%al\n\t"
            "jbe 3f\n\t"
            "decl %%ecx\n\t"
            "jnz 1b\n\t"
            // The steps counted out, or the segment's end.
            "testw %%si, %%si\n\t"
            "jnz 90f\n\t"
            "movl $0x10000, %%esi\n\t"
            "jmp 90f\n"
            // A run byte: the run from it into chars, longestRunRead bytes at most.
            "3:\n\t"
            "addb %[low], %%al\n\t"
            "movl %[chars], %%edi\n\t"
            "stosb\n\t"
            "xlatb\n\t"
            "movb %%al, %%ah\n\t"
            "movw %%si, %[start]\n\t"
            "addl %%ecx, %%edx\n\t"
            "xorl %%ecx, %%ecx\n\t"
            "subw %%si, %%cx\n\t"
            "cmpl %[rest], %%ecx\n\t"
            "jbe 4f\n\t"
            "movl %[rest], %%ecx\n"
            "4:\n\t"
            "jecxz 7f\n"
            "5:\n\t"
            "lodsb %%fs:(%%si), %%al\n\t"
            "stosb\n\t"
            "xlatb\n\t"
            "orb %%al, %%ah\n\t"
            "js 6f\n\t"
            "decl %%ecx\n\t"
            "jnz 5b\n\t"
            "jmp 7f\n"
            // Ended by a byte that is no run byte, which the run's length leaves out.
            "6:\n\t"
            "decl %%edi\n"
            "7:\n\t"
            "movl %%edi, %%ecx\n\t"
            "subl %[chars], %%ecx\n\t"
            "cmpl %[shortest], %%ecx\n\t"
            "jb 8f\n\t"
            "cmpl %[longest], %%ecx\n\t"
            "ja 8f\n\t"
            "testb %[rejecting], %%ah\n\t"
            "jnz 8f\n\t"
            "testb %[spacing], %%ah\n\t"
            "jz 8f\n\t"
            // A message: its step is the next.
            "movzwl %[start], %%esi\n\t"
            "decl %%esi\n\t"
            "jmp 90f\n"
            // Its step starts no message; the next starts after the last byte it read.
            "8:\n\t"
            "decl %%edx\n\t"
            "testw %%si, %%si\n\t"
            "jz 10f\n\t"
            "testl %%edx, %%edx\n\t"
            "jz 90f\n\t"
            "xorl %%ecx, %%ecx\n\t"
            "subw %%si, %%cx\n\t"
            "cmpl %%edx, %%ecx\n\t"
            "jbe 9f\n\t"
            "movl %%edx, %%ecx\n"
            "9:\n\t"
            "subl %%ecx, %%edx\n\t"
            "jmp 1b\n"
            // At the segment's end: the walk's position is past FFFF by one after a run that
            // reached it, unless the run was cut at longestRunRead there.
            "10:\n\t"
            "movl $0x10000, %%esi\n\t"
            "testb %%ah, %%ah\n\t"
            "js 90f\n\t"
            "cmpl %[read], %%ecx\n\t"
            "je 90f\n\t"
            "incl %%esi\n"
            "90:"
            : "+S"(at), "+c"(before), "+d"(beyond), "+D"(end), "=&a"(scratch), [start] "+m"(start)
            : [segment] "rm"(segment), [chars] "rm"(chars), "b"(&extraction::runByteClasses.of[0]),
              [low] "i"(firstRunByte), [span] "i"(lastRunByte - firstRunByte), [rest] "i"(longestRunRead - 1),
              [read] "i"(longestRunRead), [shortest] "i"(minMessageLength), [longest] "i"(maxMessageLength),
              [rejecting] "i"(extraction::rejecting), [spacing] "i"(extraction::spacing)
            : "cc", "memory");
        next = at;
        const std::uint32_t steps = count - beyond;
        if (steps < count && at < segmentSize) {
            found.startOffset = static_cast<std::uint16_t>(at);
            found.length = static_cast<std::uint8_t>(end - chars);
        }
        return steps;
    }
};

}  // namespace quenlix
