/* A flat .COM image: DOS loads the file at offset 100h of one 64 KB segment that holds
   the code, the data, the uninitialised data and the stack. */
OUTPUT_FORMAT("elf32-i386")
OUTPUT_ARCH(i386)
ENTRY(_start)

/* Bytes kept free for the stack above the uninitialised data. */
STACK_RESERVE = 0x4000;

SECTIONS
{
    __command_tail = 0x80;
    . = 0x100;
    .text : {
        KEEP(*(.text.start))
        *(.text .text.*)
    }
    .rodata : { *(.rodata .rodata.*) }
    .data : {
        . = ALIGN(4);
        __init_array_start = .;
        KEEP(*(SORT_BY_INIT_PRIORITY(.init_array.*)))
        KEEP(*(.init_array))
        __init_array_end = .;
        *(.data .data.*)
    }
    __image_end = .;
    .bss (NOLOAD) : {
        __bss_start = .;
        *(.bss .bss.*)
        *(COMMON)
        __bss_end = .;
    }
    __stack_floor = ALIGN(__bss_end, 16) + STACK_RESERVE;

    /DISCARD/ : {
        *(.comment) *(.note .note.*) *(.eh_frame .eh_frame_hdr) *(.fini_array .fini_array.*)
        *(.dtors .dtors.*) *(.gnu.*) *(.interp) *(.dynamic) *(.got .got.plt)
    }
}

ASSERT(__image_end <= 0xFF00, "the program does not fit in a .COM image")
ASSERT(__stack_floor <= 0xFFF0, "code, data and stack do not fit in one 64 KB segment")
