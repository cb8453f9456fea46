// Start-up of a .COM program: DOS has loaded the image at offset 100h with CS = DS = ES = SS.
#include <cstdint>

#include "dos/dos_services.hpp"

extern "C" int dosMain();

using Constructor = void (*)();
extern "C" const Constructor __init_array_start[];
extern "C" const Constructor __init_array_end[];

// Runs the static constructors, then the program; returns its exit status.
extern "C" [[gnu::used]] int dosStart() {
    for (const Constructor* c = __init_array_start; c != __init_array_end; ++c) (*c)();
    return dosMain();
}

// The first byte of the image. Refuses to run when DOS gave less memory than the image,
// its data and a stack need (SP then lies below __stack_floor); clears the upper halves of
// ESP and EBP, which 32-bit addressing uses, and the uninitialised data.
asm(R"(
    .section .text.start,"ax",@progbits
    .globl _start
_start:
    cld
    cmpw $__stack_floor, %sp
    jb .Lno_memory
    movzwl %sp, %esp
    xorl %ebp, %ebp
    movw $__bss_start, %di
    movw $__bss_end, %cx
    subw %di, %cx
    xorw %ax, %ax
    rep stosb
    calll dosStart
    movb $0x4c, %ah
    int $0x21
.Lno_memory:
    movw $.Lno_memory_text, %dx
    movb $0x09, %ah
    int $0x21
    movw $0x4c08, %ax
    int $0x21
.Lno_memory_text:
    .ascii "Not enough memory to run this program.\r\n$"
    .previous
)");
