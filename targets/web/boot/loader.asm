; The boot loader that runs a DOS program without DOS (README.md beside this file says all of
; it; the web page ships its lean build): boots from a floppy image, loads one .COM program at
; PROGRAM_SEG:PROGRAM_OFFSET behind a minimal program segment prefix, serves the
; DOS calls the programs make (int 21h: 09h print string, 40h write to handle 2, 4Ch exit)
; and reports the exit status through QEMU's isa-debug-exit device. On the way it counts, in
; the info block, the key polls and key waits (so a harness knows when a screen is final).
; The test build (nasm -DTEST_HOOKS, for the QEMU suites and the benchmark) also reads the
; time stamp counter at every key wait, at the first and the latest key poll, and around
; every video BIOS call and timer or keyboard interrupt, and may log the video calls; under
; -icount shift=0 that counts instructions exactly.
;
; Floppy layout: sector 0 this boot sector, 1..BODY_SECTORS the rest of the loader, then the
; configuration sector, then the blocks it names (the program, and data the loader plants in
; memory before the program starts). The layouts' constants are layout.txt's (layout.inc).
BITS 16
ORG 0x7C00

%include "layout.inc"
; None of the segments lies in what the programs search: F0000-FFFFF, 0-FFEF (segment
; FFFF with A20 off) and 100000-10FFEF (with A20 on).
%if SECTOR_BYTES != 512 || HEADS != 2 || RECORD_BYTES != 64 || LOG_ENTRY_BYTES != 16
%error "the loader's shifts take 512-byte sectors, 2 heads, 64-byte records, 16-byte log entries"
%endif
%if RECORDS + MAX_RECORDS * RECORD_BYTES > 0x10000 || CONFIG + SECTOR_BYTES > EXIT_RECORD
%error "the records or the configuration sector do not fit in INFO_SEG"
%endif

%ifdef TEST_HOOKS
; Scratch of the measuring hooks in the info block.
ENTRY_10        equ 0x38        ; counter at the entry of the int 10h call under way
ENTRY_08        equ 0x40
ENTRY_09        equ 0x48
ENTRY_10_AX     equ 0x50
ENTRY_10_DX     equ 0x52
%endif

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
    mov bx, TRACK_SECTORS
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
    add bx, SECTOR_BYTES / 16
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

    times SECTOR_BYTES - 2 - ($ - $$) db 0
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
    mov dword [INFO_MAGIC], INFO_MAGIC_TEXT
    mov byte [INFO_STATE], STATE_LOADING
    mov si, bad_config
    cmp dword [CONFIG + CFG_MAGIC], CONFIG_MAGIC
    jne fail
    cmp word [CONFIG + CFG_BLOCKS], 1
    jb fail
    cmp word [CONFIG + CFG_BLOCKS], MAX_BLOCKS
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
    mov si, CONFIG + CFG_BLOCK_TABLE
    mov cx, [CONFIG + CFG_BLOCKS]
.block:
    push cx
    push si
    mov ax, [si + BLOCK_SECTOR]
    mov cx, [si + BLOCK_LENGTH]
    mov dx, [si + BLOCK_SEGMENT]
    mov di, [si + BLOCK_OFFSET]
    call load_block
    pop si
    pop cx
    add si, BLOCK_ENTRY_BYTES
    loop .block

    test byte [CONFIG + CFG_FLAGS], FLAG_SET_A20
    jz .a20_set
    mov al, [CONFIG + CFG_A20]
    call set_a20
.a20_set:
    call a20_enabled
    mov [INFO_A20], al

    test byte [CONFIG + CFG_FLAGS], FLAG_SET_MODE
    jz .mode_set
    mov ah, 0x00
    mov al, [CONFIG + CFG_MODE]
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

    ; Hooks: every vector the loader serves or (test build) measures.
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
%ifdef TEST_HOOKS
    call measure_probe
%endif
    mov byte [INFO_STATE], STATE_RUNNING

    mov ax, PROGRAM_SEG
    mov ss, ax
    mov sp, 0xFFFE
    sti
    mov ds, ax
    mov es, ax
    push ax
    push word PROGRAM_OFFSET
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
%ifdef TEST_HOOKS
    db 0x08
    dw old_08, irq_08
    db 0x09
    dw old_09, irq_09
    db 0x10
    dw old_10, int_10
%endif
    db 0x16
    dw old_16, int_16
    db 0x20
    dw 0, int_20
    db 0x21
    dw 0, int_21
    db 0xFF

%ifdef TEST_HOOKS
; With the video log on, the measuring hook's own cost: one call of int 10h through it to
; a handler that is only an IRET. The counters start again from zero afterwards.
measure_probe:
    test byte [CONFIG + CFG_FLAGS], FLAG_LOG_VIDEO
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
    mov eax, [INFO_VIDEO_TICKS]
    mov [INFO_PROBE_IN], eax
    pop dword [cs:old_10]
    xor eax, eax
    mov [INFO_VIDEO_TICKS], eax
    mov [INFO_VIDEO_TICKS + 4], eax
    mov [INFO_VIDEO_CALLS], eax
    mov [INFO_LOGGED], eax
.done:
    ret

bare_iret:
    iret
%endif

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
    test bx, SECTOR_BYTES - 1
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

%ifdef TEST_HOOKS
old_08          dd 0
old_09          dd 0
%endif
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

%ifdef TEST_HOOKS
; Adds the counter ticks since the time kept at DS:%1 to the 64-bit total at DS:%2.
%macro ADD_TICKS_SINCE 2
    rdtsc
    sub eax, [%1]
    sbb edx, [%1 + 4]
    add [%2], eax
    adc [%2 + 4], edx
%endmacro
%endif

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

%ifdef TEST_HOOKS
; An interrupt handler chained to, its ticks added to the interrupt total.
%macro MEASURED_IRQ 2
    NOTE_ENTRY %2
    CHAIN %1
    ENTER_INFO
    ADD_TICKS_SINCE %2, INFO_IRQ_TICKS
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
    ADD_TICKS_SINCE ENTRY_10, INFO_VIDEO_TICKS
    inc dword [INFO_VIDEO_CALLS]
    test byte [CONFIG + CFG_FLAGS], FLAG_LOG_VIDEO
    jz .logged
    mov bx, [INFO_LOGGED]
    cmp bx, MAX_LOG
    jae .logged
    push fs
    push word LOG_SEG
    pop fs
    shl bx, 4
    mov eax, [ENTRY_10]
    mov [fs:bx + LOG_CALLED], eax
    mov eax, [ENTRY_10 + 4]
    mov [fs:bx + LOG_CALLED + 4], eax
    rdtsc
    sub eax, [ENTRY_10]
    mov [fs:bx + LOG_TICKS], eax
    mov ax, [ENTRY_10_AX]
    mov [fs:bx + LOG_AX], ax
    mov ax, [ENTRY_10_DX]
    mov [fs:bx + LOG_DX], ax
    pop fs
    inc dword [INFO_LOGGED]
.logged:
    LEAVE_INFO
    IRET_WITH_RESULT_FLAGS
%endif

; ---------------------------------------------------------------- the keyboard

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
%ifdef TEST_HOOKS
    mov bx, INFO_POLL_LAST
    cmp dword [INFO_POLLS], 0
    jne .stamp
    mov bx, INFO_POLL_FIRST
.stamp:
    rdtsc
    mov [bx + POLL_COUNTER], eax
    mov [bx + POLL_COUNTER + 4], edx
    mov eax, [INFO_IRQ_TICKS]
    mov [bx + POLL_IRQ_TICKS], eax
    mov eax, [INFO_IRQ_TICKS + 4]
    mov [bx + POLL_IRQ_TICKS + 4], eax
%endif
    inc dword [INFO_POLLS]
    LEAVE_INFO
    jmp far [cs:old_16]
.wait:
    ENTER_INFO
%ifdef TEST_HOOKS
    mov bx, [INFO_WAITS]
    test bx, bx
    jnz .logging
    mov dword [INFO_LOGGED], 0   ; the log starts again past the title screen's redraws
.logging:
    cmp bx, MAX_RECORDS
    jae .counted
    shl bx, 6
    add bx, RECORDS
    call fill_record
.counted:
%endif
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
    mov [bx + REC_KEY], ax
%ifdef TEST_HOOKS
    rdtsc
    mov [bx + REC_RETURNED], eax
    mov [bx + REC_RETURNED + 4], edx
%else
    mov byte [bx + REC_RETURNED], 1 ; not 0 once the wait returned, which the page looks for
%endif
.returned:
    LEAVE_INFO
    IRET_WITH_RESULT_FLAGS

%ifdef TEST_HOOKS
; Fills the record at DS:BX with the time now and the totals so far.
fill_record:
    rdtsc
    mov [bx + REC_CALLED], eax
    mov [bx + REC_CALLED + 4], edx
    mov eax, [INFO_VIDEO_TICKS]
    mov [bx + REC_VIDEO_TICKS], eax
    mov eax, [INFO_VIDEO_TICKS + 4]
    mov [bx + REC_VIDEO_TICKS + 4], eax
    mov eax, [INFO_IRQ_TICKS]
    mov [bx + REC_IRQ_TICKS], eax
    mov eax, [INFO_IRQ_TICKS + 4]
    mov [bx + REC_IRQ_TICKS + 4], eax
    mov eax, [INFO_VIDEO_CALLS]
    mov [bx + REC_VIDEO_CALLS], eax
    mov eax, [INFO_LOGGED]
    mov [bx + REC_LOGGED], eax
    ret
%endif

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
%ifdef TEST_HOOKS
    mov bx, EXIT_RECORD
    push ax
    call fill_record
    pop ax
    mov [bx + REC_KEY], ax
%endif
    mov [INFO_STATUS], al
    mov byte [INFO_STATE], STATE_ENDED
    sti
    mov ah, 0x00
    CHAIN old_16
    mov al, [INFO_STATUS]
    out DEBUG_EXIT_PORT, al
    jmp fail.halt

body_end:
BODY_SECTORS equ (body_end - body + SECTOR_BYTES - 1) / SECTOR_BYTES
    times BODY_SECTORS * SECTOR_BYTES - (body_end - body) db 0
