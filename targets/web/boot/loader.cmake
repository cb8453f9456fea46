# quenlix_boot_loader(<directory>): the boot loader (loader.asm beside this file) that runs
# a .COM program without DOS, assembled by Debian's nasm into <directory>/loader.bin; sets
# QUENLIX_BOOT_LOADER to that path. The web page ships it; the QEMU suites and the DOS
# benchmark boot the programs with it too.
function(quenlix_boot_loader directory)
    find_program(QUENLIX_NASM nasm)
    set(loader ${directory}/loader.bin)
    set(QUENLIX_BOOT_LOADER ${loader} PARENT_SCOPE)
    if(NOT QUENLIX_NASM)
        message(WARNING "nasm is missing (Debian's package nasm): the boot loader is not built, "
                        "and what boots the programs with it will fail")
        return()
    endif()
    add_custom_command(OUTPUT ${loader}
        COMMAND ${QUENLIX_NASM} -f bin -o ${loader} ${CMAKE_CURRENT_FUNCTION_LIST_DIR}/loader.asm
        DEPENDS ${CMAKE_CURRENT_FUNCTION_LIST_DIR}/loader.asm
        VERBATIM)
    # One target per folder, so that several parts of one build may each have their copy.
    file(RELATIVE_PATH place ${PROJECT_BINARY_DIR} ${directory})
    string(MAKE_C_IDENTIFIER "boot_loader_${place}" target)
    add_custom_target(${target} ALL DEPENDS ${loader})
endfunction()
