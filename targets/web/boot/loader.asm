; The boot loader that runs a DOS program without DOS (README.md beside this file says all of
; it; the web page ships it): boots from a floppy image, loads one .COM program at
; PROGRAM_SEG:0100h behind a minimal program segment prefix, serves the
; DOS calls the programs make (int 21h: 09h print string, 40h write to handle 2, 4Ch exit)
; and reports the exit status through QEMU's isa-debug-exit device. On the way it counts, in
; the info block, the key polls and key waits (so a harness knows when a screen is final),
; and reads the time stamp counter at every key wait, at the first and the latest key poll,
; and around every video BIOS call and timer or keyboard interrupt; under -icount shift=0
; that counts instructions exactly.
;
; Floppy layout (512-byte sectors): 0 this boot sector, 1..BODY_SECTORS the rest of the
; loader, then the configuration sector, then the blocks it names (the program, and data
; the loader plants in memory before the program starts). tests/qemu/machine.py and the web
; page's floppy.js build the image and read the info block; they keep these layouts in step.
BITS 16
ORG 0x7C00

PROGRAM_SEG     equ 0x1000      ; the program's 64 KB: PSP at 0, image at 100h, stack at the top
INFO_SEG        equ 0x2000      ; the info block, the configuration and the key-wait records
BOUNCE_SEG      equ 0x3000      ; blocks are read here, then copied where they belong
LOG_SEG         equ 0x4000      ; video BIOS calls, when the configuration asks for them
; None of these segments lies in what the programs search: F0000-FFFFF, 0-FFEF (segment
; FFFF with A20 off) and 100000-10FFEF (with A20 on).

DEBUG_EXIT_PORT equ 0xF4        ; isa-debug-exit: QEMU ends with status (value << 1) | 1
DEBUGCON_PORT   equ 0xE9        ; isa-debugcon: the console output, also without a display
FAULT_STATUS    equ 0x7E        ; the loader's own failure; no program ends with it

; Configuration sector (written by the harness), at INFO_SEG:CONFIG.
CONFIG          equ 0x0200
CFG_MAGIC       equ CONFIG + 0  ; 'QLXC'
CFG_FLAGS       equ CONFIG + 4  ; FLAG_*
CFG_A20         equ CONFIG + 6  ; 0 off, 1 on (with FLAG_SET_A20)
CFG_MODE        equ CONFIG + 7  ; video mode set before the program (with FLAG_SET_MODE)
CFG_BLOCKS      equ CONFIG + 8  ; number of blocks, the program first
CFG_BLOCK_TABLE equ CONFIG + 16 ; per block: first sector, bytes, segment, offset (4 words)
MAX_BLOCKS      equ 8
FLAG_SET_A20    equ 1
FLAG_SET_MODE   equ 2
FLAG_LOG_VIDEO  equ 4

; Info block, at INFO_SEG:0.
INFO_MAGIC      equ 0x00        ; 'QLXI' once the loader runs
INFO_STATE      equ 0x04        ; STATE_*
INFO_STATUS     equ 0x05        ; the program's exit status
INFO_A20        equ 0x06        ; 1 when FFFF:0510 is not 0000:0500 as the program starts
INFO_MODE       equ 0x07        ; the video mode as the program starts
INFO_POLLS      equ 0x08        ; int 16h 01h/11h calls
INFO_WAITS      equ 0x0C        ; int 16h 00h/10h calls, each with a record
INFO_FONT8      equ 0x10        ; far pointers (offset, segment) of the video BIOS's fonts
INFO_FONT14     equ 0x14
INFO_FONT16     equ 0x18
INFO_UNSERVED   equ 0x1C        ; AX of a DOS call the loader does not serve
INFO_VIDEO_TSC  equ 0x20        ; counter ticks inside int 10h, all calls
INFO_IRQ_TSC    equ 0x28        ; counter ticks inside the timer and keyboard interrupts
INFO_VIDEO_N    equ 0x30        ; int 10h calls
INFO_LOG_N      equ 0x34        ; int 10h calls logged
ENTRY_10        equ 0x38        ; counter at the entry of the int 10h call under way
ENTRY_08        equ 0x40
ENTRY_09        equ 0x48
ENTRY_10_AX     equ 0x50
ENTRY_10_DX     equ 0x52
INFO_PROBE      equ 0x54        ; counter ticks of one int 10h call to a bare IRET through the hook
INFO_PROBE_IN   equ 0x58        ; the part of them that the hook counts as inside the call
INFO_POLL_FIRST equ 0x60        ; at the first int 16h 01h/11h call: counter, INFO_IRQ_TSC
INFO_POLL_LAST  equ 0x70        ; the same at the latest one
EXIT_RECORD     equ 0x0C00      ; a record at int 21h 4Ch, entry time only
RECORDS         equ 0x1000      ; key-wait records, 64 bytes each
MAX_RECORDS     equ (0x10000 - RECORDS) / 64
; Record: +0 counter at the call, +8 counter at its return, +16 INFO_VIDEO_TSC, +24
; INFO_IRQ_TSC, +32 INFO_VIDEO_N, +36 the key (AX returned), +40 INFO_LOG_N, all at the call.
MAX_LOG         equ 4096        ; log entry: +0 counter at the call, +8 ticks inside, +12 AX, +14 DX

STATE_LOADING   equ 1
STATE_RUNNING   equ 2
STATE_ENDED     equ 3           ; the program has ended; a key lets QEMU exit
STATE_FAULT     equ 4

; ---------------------------------------------------------------- boot sector
boot:
    jmp 0:.flat                 ; CS = 0, whichever way the BIOS came here
.flat:
    cli
    xor ax, ax
    mov ds, ax
    mov es, ax
    mov ss, ax
    mov sp, 0x7C00
    sti
    cld
    mov [boot_drive], dl
    mov eax, [0x10 * 4]         ; until the hooks are in, old_10 is the BIOS's own
    mov [old_10], eax
    mov ax, 1
    mov cx, BODY_SECTORS
    mov bx, 0x07E0
    call read_sectors
    jmp body

; Reads CX sectors from sector AX on into segment BX, offset 0, one sector per call, so no
; read crosses a track. Stops the machine on a read error.
read_sectors:
    pusha
.next:
    push ax
    push cx
    push bx
    mov es, bx
    xor dx, dx
    mov bx, 18                  ; 1.44 MB: 18 sectors a track, 2 heads
    div bx                      ; ax = track, dx = sector in track
    mov cl, dl
    inc cl
    mov dh, al
    and dh, 1                   ; head
    shr ax, 1                   ; cylinder
    mov ch, al
    shl ah, 6
    or cl, ah
    mov dl, [boot_drive]
    mov di, 3                   ; tries
.try:
    xor bx, bx
    mov ax, 0x0201
    int 0x13
    jnc .read
    xor ax, ax
    int 0x13
    dec di
    jnz .try
    mov si, disk_error
    jmp fail
.read:
    pop bx
    pop cx
    pop ax
    add bx, 512 / 16
    inc ax
    loop .next
    popa
    ret

; Prints the zero-terminated text at CS:SI and ends with FAULT_STATUS.
fail:
    push cs
    pop ds
    call print
    mov al, FAULT_STATUS
    out DEBUG_EXIT_PORT, al
.halt:
    cli
    hlt
    jmp .halt

; Prints the zero-terminated text at DS:SI.
print:
    lodsb
    test al, al
    jz .done
    call out_char
    jmp print
.done:
    ret

; One character to the debug console and the screen, as DOS's console would show it.
out_char:
    out DEBUGCON_PORT, al
    pusha
    mov ah, 0x0E
    mov bx, 0x0007
    pushf
    call far [cs:old_10]
    popa
    ret

disk_error      db "loader: the floppy cannot be read", 13, 10, 0
boot_drive      db 0
old_10          dd 0

    times 510 - ($ - $$) db 0
    dw 0xAA55

; ---------------------------------------------------------------- the rest of the loader
body:
    mov ax, INFO_SEG
    mov es, ax
    xor di, di
    xor ax, ax
    mov cx, 0x8000
    rep stosw
    mov ax, BODY_SECTORS + 1
    mov cx, 1
    mov bx, INFO_SEG + CONFIG / 16
    call read_sectors
    mov ax, INFO_SEG
    mov ds, ax
    mov dword [INFO_MAGIC], 'QLXI'
    mov byte [INFO_STATE], STATE_LOADING
    mov si, bad_config
    cmp dword [CFG_MAGIC], 'QLXC'
    jne fail
    cmp word [CFG_BLOCKS], 1
    jb fail
    cmp word [CFG_BLOCKS], MAX_BLOCKS
    ja fail

    ; The fonts the video BIOS draws with, for the harness's picture comparison.
    mov bh, 3
    mov di, INFO_FONT8
    call font_pointer
    mov bh, 2
    mov di, INFO_FONT14
    call font_pointer
    mov bh, 6
    mov di, INFO_FONT16
    call font_pointer

    ; Blocks go in with A20 on, so that segment FFFF reaches above 1 MB.
    mov al, 1
    call set_a20
    mov si, CFG_BLOCK_TABLE
    mov cx, [CFG_BLOCKS]
.block:
    push cx
    push si
    mov ax, [si]
    mov cx, [si + 2]
    mov dx, [si + 4]
    mov di, [si + 6]
    call load_block
    pop si
    pop cx
    add si, 8
    loop .block

    test byte [CFG_FLAGS], FLAG_SET_A20
    jz .a20_set
    mov al, [CFG_A20]
    call set_a20
.a20_set:
    call a20_enabled
    mov [INFO_A20], al

    test byte [CFG_FLAGS], FLAG_SET_MODE
    jz .mode_set
    mov ah, 0x00
    mov al, [CFG_MODE]
    int 0x10
.mode_set:
    mov ah, 0x0F
    int 0x10
    mov [INFO_MODE], al

    ; The program segment prefix: int 20h at 0, the top of memory at 2, the DOS call at 50h,
    ; an empty command tail at 80h.
    mov ax, PROGRAM_SEG
    mov es, ax
    xor di, di
    xor ax, ax
    mov cx, 0x80
    rep stosw
    mov word [es:0x00], 0x20CD
    mov word [es:0x02], 0xA000
    mov word [es:0x50], 0x21CD
    mov byte [es:0x52], 0xCB
    mov byte [es:0x81], 0x0D
    mov word [es:0xFFFE], 0

    ; Hooks: every vector the loader serves or measures.
    xor ax, ax
    mov ds, ax
    cli
    mov si, hooks
.hook:
    mov bl, [cs:si]
    cmp bl, 0xFF
    je .hooked
    xor bh, bh
    shl bx, 2
    mov di, [cs:si + 1]         ; where the old vector is kept (0: not kept)
    test di, di
    jz .no_keep
    mov eax, [bx]
    mov [cs:di], eax
.no_keep:
    mov ax, [cs:si + 3]
    mov [bx], ax
    mov [bx + 2], cs
    add si, 5
    jmp .hook
.hooked:
    sti
    mov ax, INFO_SEG
    mov ds, ax
    call measure_probe
    mov byte [INFO_STATE], STATE_RUNNING

    mov ax, PROGRAM_SEG
    mov ss, ax
    mov sp, 0xFFFE
    sti
    mov ds, ax
    mov es, ax
    push ax
    push word 0x0100
    xor ax, ax
    xor bx, bx
    xor cx, cx
    xor dx, dx
    xor si, si
    xor di, di
    xor bp, bp
    retf

; Vector, where its old value is kept (0 for none), the hook.
hooks:
    db 0x08
    dw old_08, irq_08
    db 0x09
    dw old_09, irq_09
    db 0x10
    dw old_10, int_10
    db 0x16
    dw old_16, int_16
    db 0x20
    dw 0, int_20
    db 0x21
    dw 0, int_21
    db 0xFF

; With the video log on, the measuring hook's own cost: one call of int 10h through it to
; a handler that is only an IRET. The counters start again from zero afterwards.
measure_probe:
    test byte [CFG_FLAGS], FLAG_LOG_VIDEO
    jz .done
    push dword [cs:old_10]
    mov word [cs:old_10], bare_iret
    mov word [cs:old_10 + 2], cs
    rdtsc
    mov ebx, eax
    int 0x10
    rdtsc
    sub eax, ebx
    mov [INFO_PROBE], eax
    mov eax, [INFO_VIDEO_TSC]
    mov [INFO_PROBE_IN], eax
    pop dword [cs:old_10]
    xor eax, eax
    mov [INFO_VIDEO_TSC], eax
    mov [INFO_VIDEO_TSC + 4], eax
    mov [INFO_VIDEO_N], eax
    mov [INFO_LOG_N], eax
.done:
    ret

bare_iret:
    iret

; Stores the far pointer of font BH (int 10h 1130h) at DS:DI.
font_pointer:
    push es
    push bp
    push di
    mov ax, 0x1130
    int 0x10
    pop di
    mov [di], bp
    mov [di + 2], es
    pop bp
    pop es
    ret

; Reads block AX (first sector), CX bytes (1 to 65520), to DX:DI.
load_block:
    push ds
    push cx
    push dx
    push di
    mov bx, cx
    shr cx, 9
    test bx, 511
    jz .whole
    inc cx
.whole:
    mov bx, BOUNCE_SEG
    call read_sectors
    pop di
    pop es
    pop cx
    mov ax, BOUNCE_SEG
    mov ds, ax
    xor si, si
    rep movsb
    pop ds
    ret

; A20 on (AL = 1) or off (AL = 0) through the fast gate, port 92h; bit 0 would reset.
set_a20:
    mov ah, al
    shl ah, 1
    in al, 0x92
    and al, 0xFC
    or al, ah
    out 0x92, al
    ret

; AL = 1 when FFFF:0510 and 0000:0500 are different bytes (A20 on), 0 when they are one.
a20_enabled:
    push ds
    push es
    xor ax, ax
    mov ds, ax
    dec ax
    mov es, ax
    mov bl, [0x0500]
    mov bh, [es:0x0510]
    mov byte [0x0500], 0x00
    mov byte [es:0x0510], 0xFF
    cmp byte [0x0500], 0xFF
    mov [es:0x0510], bh
    mov [0x0500], bl
    setne al
    pop es
    pop ds
    ret

bad_config      db "loader: the configuration sector is not valid", 13, 10, 0
unserved_text   db "loader: DOS call not served, AX=", 0
int_20_text     db "loader: int 20h is not served", 13, 10, 0

old_08          dd 0
old_09          dd 0
old_16          dd 0

; Chains to the handler kept at %1, as an interrupt.
%macro CHAIN 1
    pushf
    call far [cs:%1]
%endmacro

; Returns from an interrupt with the status flags the chained handler left (pushed just
; after the chain) and the caller's own interrupt, trap and direction flags.
%macro IRET_WITH_RESULT_FLAGS 0
    push bp
    mov bp, sp
    push ax
    mov ax, [bp + 2]
    and ax, 0x08D5
    and word [bp + 8], ~0x08D5 & 0xFFFF
    or [bp + 8], ax
    pop ax
    pop bp
    add sp, 2
    iret
%endmacro

; Adds the counter ticks since the time kept at DS:%1 to the 64-bit total at DS:%2.
%macro ADD_TICKS_SINCE 2
    rdtsc
    sub eax, [%1]
    sbb edx, [%1 + 4]
    add [%2], eax
    adc [%2 + 4], edx
%endmacro

; Saves what the hooks use and points DS at the info block; LEAVE_INFO restores it.
%macro ENTER_INFO 0
    push ds
    push eax
    push edx
    push bx
    push word INFO_SEG
    pop ds
%endmacro

%macro LEAVE_INFO 0
    pop bx
    pop edx
    pop eax
    pop ds
%endmacro

; An interrupt handler chained to, its ticks added to the interrupt total.
%macro MEASURED_IRQ 2
    NOTE_ENTRY %2
    CHAIN %1
    ENTER_INFO
    ADD_TICKS_SINCE %2, INFO_IRQ_TSC
    LEAVE_INFO
    iret
%endmacro

; The time at the entry of a hook, kept at INFO_SEG:%1; DS, EAX and EDX are left as found.
%macro NOTE_ENTRY 1
    push ds
    push eax
    push edx
    push word INFO_SEG
    pop ds
    rdtsc
    mov [%1], eax
    mov [%1 + 4], edx
    pop edx
    pop eax
    pop ds
%endmacro

; ---------------------------------------------------------------- measuring hooks
irq_08:
    MEASURED_IRQ old_08, ENTRY_08

irq_09:
    MEASURED_IRQ old_09, ENTRY_09

int_10:
    push ds
    push word INFO_SEG
    pop ds
    mov [ENTRY_10_AX], ax
    mov [ENTRY_10_DX], dx
    pop ds
    NOTE_ENTRY ENTRY_10
    CHAIN old_10
    pushf
    ENTER_INFO
    ADD_TICKS_SINCE ENTRY_10, INFO_VIDEO_TSC
    inc dword [INFO_VIDEO_N]
    test byte [CFG_FLAGS], FLAG_LOG_VIDEO
    jz .logged
    mov bx, [INFO_LOG_N]
    cmp bx, MAX_LOG
    jae .logged
    push fs
    push word LOG_SEG
    pop fs
    shl bx, 4
    mov eax, [ENTRY_10]
    mov [fs:bx], eax
    mov eax, [ENTRY_10 + 4]
    mov [fs:bx + 4], eax
    rdtsc
    sub eax, [ENTRY_10]
    mov [fs:bx + 8], eax
    mov ax, [ENTRY_10_AX]
    mov [fs:bx + 12], ax
    mov ax, [ENTRY_10_DX]
    mov [fs:bx + 14], ax
    pop fs
    inc dword [INFO_LOG_N]
.logged:
    LEAVE_INFO
    IRET_WITH_RESULT_FLAGS

int_16:
    cmp ah, 0x00
    je .wait
    cmp ah, 0x10
    je .wait
    cmp ah, 0x01
    je .poll
    cmp ah, 0x11
    je .poll
    jmp far [cs:old_16]
.poll:
    ENTER_INFO
    mov bx, INFO_POLL_LAST
    cmp dword [INFO_POLLS], 0
    jne .stamp
    mov bx, INFO_POLL_FIRST
.stamp:
    rdtsc
    mov [bx], eax
    mov [bx + 4], edx
    mov eax, [INFO_IRQ_TSC]
    mov [bx + 8], eax
    mov eax, [INFO_IRQ_TSC + 4]
    mov [bx + 12], eax
    inc dword [INFO_POLLS]
    LEAVE_INFO
    jmp far [cs:old_16]
.wait:
    ENTER_INFO
    mov bx, [INFO_WAITS]
    test bx, bx
    jnz .logging
    mov dword [INFO_LOG_N], 0   ; the log starts again past the title screen's redraws
.logging:
    cmp bx, MAX_RECORDS
    jae .counted
    shl bx, 6
    add bx, RECORDS
    call fill_record
.counted:
    inc dword [INFO_WAITS]
    LEAVE_INFO
    CHAIN old_16
    pushf
    ENTER_INFO
    mov bx, [INFO_WAITS]
    dec bx
    cmp bx, MAX_RECORDS
    jae .returned
    shl bx, 6
    add bx, RECORDS
    mov [bx + 36], ax
    rdtsc
    mov [bx + 8], eax
    mov [bx + 12], edx
.returned:
    LEAVE_INFO
    IRET_WITH_RESULT_FLAGS

; Fills the record at DS:BX with the time now and the totals so far.
fill_record:
    rdtsc
    mov [bx], eax
    mov [bx + 4], edx
    mov eax, [INFO_VIDEO_TSC]
    mov [bx + 16], eax
    mov eax, [INFO_VIDEO_TSC + 4]
    mov [bx + 20], eax
    mov eax, [INFO_IRQ_TSC]
    mov [bx + 24], eax
    mov eax, [INFO_IRQ_TSC + 4]
    mov [bx + 28], eax
    mov eax, [INFO_VIDEO_N]
    mov [bx + 32], eax
    mov eax, [INFO_LOG_N]
    mov [bx + 40], eax
    ret

; ---------------------------------------------------------------- DOS
int_21:
    cld
    cmp ah, 0x4C
    je dos_exit
    cmp ah, 0x40
    je dos_write
    cmp ah, 0x09
    je dos_print
    ; fall through

; Any other call: the loader says which and stops, rather than answer it wrongly.
dos_unserved:
    push word INFO_SEG
    pop ds
    mov [INFO_UNSERVED], ax
    mov byte [INFO_STATE], STATE_FAULT
    mov bx, ax
    push cs
    pop ds
    mov si, unserved_text
    call print
    mov cx, 4
.digit:
    rol bx, 4
    mov al, bl
    and al, 0x0F
    add al, '0'
    cmp al, '9'
    jbe .shown
    add al, 'A' - '9' - 1
.shown:
    call out_char
    loop .digit
    mov al, 13
    call out_char
    mov al, 10
    call out_char
    mov al, FAULT_STATUS
    out DEBUG_EXIT_PORT, al
    jmp fail.halt

int_20:
    push word INFO_SEG
    pop ds
    mov byte [INFO_STATE], STATE_FAULT
    mov si, int_20_text
    jmp fail

; 40h: CX bytes at DS:DX to handle BX; only the standard error device, handle 2, is served.
dos_write:
    cmp bx, 2
    jne dos_unserved
    push si
    push cx
    mov si, dx
    jcxz .written
.next:
    lodsb
    call out_char
    loop .next
.written:
    pop cx
    pop si
    mov ax, cx
    push bp
    mov bp, sp
    and word [bp + 6], ~1 & 0xFFFF  ; carry clear: all written
    pop bp
    iret

; 09h: the text at DS:DX up to a dollar sign.
dos_print:
    push si
    mov si, dx
.next:
    lodsb
    cmp al, '$'
    je .printed
    call out_char
    jmp .next
.printed:
    pop si
    iret

; 4Ch: the exit status in AL. The screen stays as the program left it until a key comes,
; so that the harness can read it; then QEMU ends with the status.
dos_exit:
    push word INFO_SEG
    pop ds
    mov bx, EXIT_RECORD
    push ax
    call fill_record
    pop ax
    mov [bx + 36], ax
    mov [INFO_STATUS], al
    mov byte [INFO_STATE], STATE_ENDED
    sti
    mov ah, 0x00
    CHAIN old_16
    mov al, [INFO_STATUS]
    out DEBUG_EXIT_PORT, al
    jmp fail.halt

body_end:
BODY_SECTORS equ (body_end - body + 511) / 512
    times BODY_SECTORS * 512 - (body_end - body) db 0
