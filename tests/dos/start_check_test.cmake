# cmake -DAS=as -DLD=ld -DOBJDUMP=objdump -DCHECK=targets/dos/check_image.cmake -DWORK=dir -P start_check_test.cmake
# The build's check of the start-up code (check_image.cmake) against small images of its
# own: it passes 8086 code before __start_386, whatever follows, and refuses an instruction
# of the 80186 or 80386 there.
set(cases
    "8086 only|nop|0"
    "a 386 move with zero extension|movzwl %sp, %esp|1"
    "a 32-bit register|movl %eax, %ebx|1"
    "an 80186 push of an immediate|pushw $5|1"
    "an 80186 shift by an immediate|shlw $4, %ax|1"
    "FS, which the 8086 lacks|movw %ax, %fs|1")
file(MAKE_DIRECTORY ${WORK})
set(failures "")
set(n 0)
foreach(case IN LISTS cases)
    string(REPLACE "|" ";" fields "${case}")
    list(GET fields 0 what)
    list(GET fields 1 insn)
    list(GET fields 2 refused)
    math(EXPR n "${n} + 1")
    set(base ${WORK}/case${n})
    # A start-up like the programs': flags, a shift by CL, moves, DOS, then 386 code.
    file(WRITE ${base}.s ".code16\n.arch i386\n.text\n.globl _start\n_start:\ncld\npushf\npopw %ax\nmovb $4, %cl\n"
                         "shlw %cl, %ax\nmovw %ax, %sp\n${insn}\nmovw $0x4c00, %ax\nint $0x21\nmovw $1, %bx\n"
                         ".globl __start_386\n__start_386:\nmovzwl %sp, %esp\nxorl %ebp, %ebp\n")
    execute_process(COMMAND ${AS} --32 ${base}.s -o ${base}.o RESULT_VARIABLE rc)
    if(rc EQUAL 0)
        execute_process(COMMAND ${LD} -m elf_i386 -Ttext 0x100 -e _start ${base}.o -o ${base}.elf RESULT_VARIABLE rc)
    endif()
    if(NOT rc EQUAL 0)
        message(FATAL_ERROR "could not make the image for: ${what}")
    endif()
    file(WRITE ${base}.com "")
    execute_process(COMMAND ${CMAKE_COMMAND} -DOBJDUMP=${OBJDUMP} -DELF=${base}.elf -DCOM=${base}.com -P ${CHECK}
                    RESULT_VARIABLE rc OUTPUT_QUIET ERROR_VARIABLE said)
    if(refused AND rc EQUAL 0)
        string(APPEND failures "\n  ${what}: passed, but must be refused")
    elseif(NOT refused AND NOT rc EQUAL 0)
        string(APPEND failures "\n  ${what}: refused: ${said}")
    endif()
endforeach()
if(failures)
    message(FATAL_ERROR "the start-up check got these wrong:${failures}")
endif()
message(STATUS "${n} start-up images checked as expected")
