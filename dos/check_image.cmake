# cmake -DOBJDUMP=objdump -DELF=x.elf -DCOM=X.COM -P check_image.cmake
# Fails when the .COM image is too big to load, or its code holds a coprocessor instruction
# or one that a 386 does not have.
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
