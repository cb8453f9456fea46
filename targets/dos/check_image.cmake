# cmake -DOBJDUMP=objdump -DELF=x.elf -DCOM=X.COM -P check_image.cmake
# Fails when the .COM image is too big to load, when its code holds a coprocessor
# instruction or one that a 386 does not have, or when the start-up code up to __start_386
# (the processor check) holds anything an 8086 would not run.
file(SIZE ${COM} size)
if(size GREATER 65024)
    message(FATAL_ERROR "${COM}: ${size} bytes, more than a .COM program can have")
endif()
execute_process(COMMAND ${OBJDUMP} -d --no-show-raw-insn -M i8086 -j .text ${ELF}
                OUTPUT_VARIABLE listing RESULT_VARIABLE rc)
if(NOT rc EQUAL 0)
    message(FATAL_ERROR "objdump failed on ${ELF}")
endif()
# x87 mnemonics all begin with f (fld, fstp, fninit, ...); fwait is also "wait".
string(REGEX MATCHALL "\n[ 0-9a-f]+:\t(f[a-z0-9]+|wait)[ \n]" x87 "${listing}")
if(x87)
    message(FATAL_ERROR "${ELF}: coprocessor instructions in the code:${x87}")
endif()
string(REGEX MATCHALL "\n[ 0-9a-f]+:\t(bswap|cmpxchg[a-z0-9]*|xadd|cpuid|rdtsc|rdmsr|wrmsr|cmov[a-z]+|invlpg|invd|wbinvd|rsm)[ \n]" newer "${listing}")
if(newer)
    message(FATAL_ERROR "${ELF}: instructions a 386 does not have:${newer}")
endif()

# The start-up code before __start_386 runs on any processor: it must decode, byte by byte,
# as the 8086's own instructions. Refused: the operand and address size prefixes (66h,
# 67h), FS and GS (64h, 65h), two-byte opcodes (0Fh) and what the 80186 added (60h-6Fh:
# PUSHA, POPA, BOUND, PUSH and IMUL with immediates, INS, OUTS; C0h, C1h: shifts by an
# immediate; C8h, C9h: ENTER, LEAVE), and any operand naming a register an 8086 lacks.
execute_process(COMMAND ${OBJDUMP} -t ${ELF} OUTPUT_VARIABLE symbols RESULT_VARIABLE rc)
string(REGEX MATCH "\n0*([0-9a-f]+) [^\n]* _start\n" start_line "${symbols}")
set(start ${CMAKE_MATCH_1})
string(REGEX MATCH "\n0*([0-9a-f]+) [^\n]* __start_386\n" end_line "${symbols}")
set(end ${CMAKE_MATCH_1})
if(NOT rc EQUAL 0 OR NOT start STREQUAL "100" OR NOT end)
    message(FATAL_ERROR "${ELF}: _start is not at 100h, or there is no __start_386 after it")
endif()
execute_process(COMMAND ${OBJDUMP} -d -M i8086 --start-address=0x${start} --stop-address=0x${end} -j .text ${ELF}
                OUTPUT_VARIABLE early RESULT_VARIABLE rc)
string(REGEX MATCHALL "\n +[0-9a-f]+:\t[0-9a-f ]+\t[^\n]*" lines "${early}")
list(LENGTH lines count)
if(NOT rc EQUAL 0 OR count LESS 10)
    message(FATAL_ERROR "${ELF}: the start-up code before __start_386 could not be read")
endif()
foreach(line IN LISTS lines)
    string(REGEX MATCH ":\t([0-9a-f ]+)\t(.*)$" parts "${line}")
    set(bytes "${CMAKE_MATCH_1}")
    set(text "${CMAKE_MATCH_2}")
    # Segment overrides, LOCK and REP prefixes are the 8086's own; the opcode follows them.
    set(opcode "${bytes}")
    if(opcode MATCHES "^((26|2e|36|3e|f0|f2|f3) )+")
        string(REGEX REPLACE "^((26|2e|36|3e|f0|f2|f3) )+" "" opcode "${opcode}")
    endif()
    string(SUBSTRING "${opcode}" 0 2 opcode)
    if(opcode MATCHES "^(0f|6[0-9a-f]|c[0189])$" OR text MATCHES "%(e[a-z][a-z]|[fg]s|cr|dr|tr)|\\(bad\\)")
        string(STRIP "${line}" line)
        message(FATAL_ERROR "${ELF}: not 8086 code before the processor check: ${line}")
    endif()
endforeach()
