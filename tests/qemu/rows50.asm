; ROWS50.BIN: put before a .COM program in the floppy's program block, it sets 80 x 50 text
; (mode 03h, then the VGA's 8 x 8 ROM font) and starts the program behind it as DOS would
; have: moved down to offset 100h, entered there with the stack as it was.
BITS 16
ORG 0x100

MOVER           equ 0xFF00          ; below the stack at FFFEh, above any program

start:
    mov ax, 0x0003
    int 0x10
    mov ax, 0x1112
    xor bl, bl
    int 0x10
    ; The move would overwrite this code while it runs: it runs from MOVER instead.
    mov si, mover
    mov di, MOVER
    mov cx, mover_end - mover
    cld
    rep movsb
    mov si, program
    mov di, 0x100
    mov cx, MOVER - program
    jmp MOVER

mover:
    rep movsb
    push word 0x100
    ret
mover_end:

program:
