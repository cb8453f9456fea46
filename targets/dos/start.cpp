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

// The first byte of the image, in code that an 8086 runs (the assembler refuses anything
// newer up to __start_386, and check_image.cmake checks the bytes again):
//  - the stack goes to the top of the memory block DOS gave, which the word at offset 2 of
//    the program segment prefix ends; DOS may leave SP at FFFEh with a smaller block, past
//    its end;
//  - a processor older than the 80386 is told so (the flags test: an 8086 keeps bits 12 to
//    15 of FLAGS set, an 80286 in real mode clear) and the program ends with status 1;
//  - a block smaller than the image, its data and a stack need is told so, status 8.
// Then, in 386 code: the upper halves of ESP and EBP, which 32-bit addressing uses, and the
// uninitialised data are cleared.
asm(R"(
    .section .text.start,"ax",@progbits
    .code16
    .arch i8086
    .globl _start
_start:
    cld
    movw 2, %ax
    movw %cs, %bx
    subw %bx, %ax
    jbe .Lno_memory
    cmpw $0x1000, %ax
    jb .Lsmall_block
    movw $0xFFFE, %sp
    jmp .Lstack_set
.Lsmall_block:
    movb $4, %cl
    shlw %cl, %ax
    movw %ax, %sp
.Lstack_set:
    pushf
    popw %ax
    movw %ax, %cx
    andw $0x0FFF, %ax
    pushw %ax
    popf
    pushf
    popw %ax
    andw $0xF000, %ax
    cmpw $0xF000, %ax
    je .Lnot_386
    movw %cx, %ax
    orw $0x7000, %ax
    pushw %ax
    popf
    pushf
    popw %ax
    pushw %cx
    popf
    testw $0x7000, %ax
    jz .Lnot_386
    cmpw $__stack_floor, %sp
    jb .Lno_memory
    jmp __start_386
.Lnot_386:
    movw $.Lnot_386_text, %dx
    movb $0x09, %ah
    int $0x21
    movw $0x4c01, %ax
    int $0x21
.Lno_memory:
    movw $.Lno_memory_text, %dx
    movb $0x09, %ah
    int $0x21
    movw $0x4c08, %ax
    int $0x21
    .globl __start_386
__start_386:
    .arch i386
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
    .code16gcc
    .previous

    .section .rodata.start,"a",@progbits
.Lnot_386_text:
    .ascii "This program needs an 80386 or later.\r\n$"
.Lno_memory_text:
    .ascii "Not enough memory to run this program.\r\n$"
    .previous
)");
