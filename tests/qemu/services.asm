; SERVICES.COM: calls each service the boot loader offers a program, as the loader's test
; (test_loader.py) asks through the byte it plants at 0000:0600:
;   1: prints with int 21h 09h and writes to handle 2 with 40h (then checks what 40h
;      returned), polls the keyboard three times, waits for a key, makes three video BIOS
;      calls, and ends with exit status 42;
;   2: makes a DOS call the loader does not serve (30h, the DOS version);
;   3: ends with int 20h, which the loader does not serve either.
BITS 16
ORG 0x100

CASE_ADDRESS    equ 0x0600
BAD_WRITE       equ 99              ; the exit status when 40h did not return what it should

start:
    push ds
    xor ax, ax
    mov ds, ax
    mov al, [CASE_ADDRESS]
    pop ds
    cmp al, 2
    je unserved
    cmp al, 3
    je end_by_int_20

    mov ah, 0x09
    mov dx, printed
    int 0x21
    mov ah, 0x40
    mov bx, 2
    mov cx, written_end - written
    mov dx, written
    stc
    int 0x21
    jc .bad
    cmp ax, written_end - written
    jne .bad
    mov cx, 3
.poll:
    mov ah, 0x01
    int 0x16
    loop .poll
    mov ah, 0x00
    int 0x16
    mov cx, 3
.video:
    mov ax, 0x0F00
    int 0x10
    loop .video
    mov ax, 0x4C2A
    int 0x21
.bad:
    mov ax, 0x4C00 | BAD_WRITE
    int 0x21

unserved:
    mov ax, 0x3000
    int 0x21

end_by_int_20:
    int 0x20

printed         db "printed by 09h", 13, 10, "$"
written         db "written by 40h", 13, 10
written_end:
