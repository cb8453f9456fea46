# quenlix_qemu_loader(<directory>): the QEMU DOS suite's test loader, loader.bin in
# directory, assembled by Debian's nasm; sets QUENLIX_QEMU_LOADER to its path. Tests only.
function(quenlix_qemu_loader directory)
    find_program(QUENLIX_NASM nasm)
    set(loader ${directory}/loader.bin)
    set(QUENLIX_QEMU_LOADER ${loader} PARENT_SCOPE)
    if(NOT QUENLIX_NASM)
        message(WARNING "nasm is missing (Debian's package nasm): the QEMU DOS suite will fail")
        return()
    endif()
    add_custom_command(OUTPUT ${loader}
        COMMAND ${QUENLIX_NASM} -f bin -o ${loader} ${CMAKE_CURRENT_FUNCTION_LIST_DIR}/loader.asm
        DEPENDS ${CMAKE_CURRENT_FUNCTION_LIST_DIR}/loader.asm
        VERBATIM)
    add_custom_target(quenlix_qemu_loader ALL DEPENDS ${loader})
endfunction()
