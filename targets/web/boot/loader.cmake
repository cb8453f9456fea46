# quenlix_boot_loader(<directory> [TEST]): the boot loader (loader.asm beside this file) that
# runs a .COM program without DOS, assembled by Debian's nasm into <directory>/loader.bin,
# the lean one the web page ships, or with TEST into <directory>/loader-test.bin, the test
# build with the benchmark's counter stamps and video log that the QEMU suites and the DOS
# benchmark boot the programs with; sets QUENLIX_BOOT_LOADER to that path.
set(QUENLIX_BOOT_DIR ${CMAKE_CURRENT_LIST_DIR})
function(quenlix_boot_loader directory)
    cmake_parse_arguments(PARSE_ARGV 1 arg "TEST" "" "")
    find_program(QUENLIX_NASM nasm)
    set(name loader.bin)
    set(defines "")
    if(arg_TEST)
        set(name loader-test.bin)
        set(defines -DTEST_HOOKS)
    endif()
    set(loader ${directory}/${name})
    set(QUENLIX_BOOT_LOADER ${loader} PARENT_SCOPE)
    if(NOT QUENLIX_NASM)
        message(WARNING "nasm is missing (Debian's package nasm): the boot loader is not built, "
                        "and what boots the programs with it will fail")
        return()
    endif()
    # The layouts' constants, made beside the loader but in a folder of their own, which the
    # page does not ship.
    file(RELATIVE_PATH place ${PROJECT_BINARY_DIR} ${loader})
    string(MAKE_C_IDENTIFIER "boot_loader_${place}" target)
    set(include_dir ${CMAKE_CURRENT_BINARY_DIR}/${target})
    quenlix_boot_layout(${include_dir}/layout.inc nasm)
    add_custom_command(OUTPUT ${loader}
        COMMAND ${QUENLIX_NASM} -f bin ${defines} -I${include_dir}/ -o ${loader} ${QUENLIX_BOOT_DIR}/loader.asm
        DEPENDS ${QUENLIX_BOOT_DIR}/loader.asm ${include_dir}/layout.inc
        VERBATIM)
    # One target per file, so that several parts of one build may each have their copy.
    add_custom_target(${target} ALL DEPENDS ${loader})
endfunction()

# quenlix_boot_layout(<file> nasm|js): the loader's layouts (layout.txt) made into <file>, as
# the constants loader.asm includes or as the ES module the web page imports.
function(quenlix_boot_layout file language)
    add_custom_command(OUTPUT ${file}
        COMMAND ${CMAKE_COMMAND} -DTABLE=${QUENLIX_BOOT_DIR}/layout.txt -DOUTPUT=${file} -DLANGUAGE=${language}
                -P ${QUENLIX_BOOT_DIR}/layout.cmake
        DEPENDS ${QUENLIX_BOOT_DIR}/layout.txt ${QUENLIX_BOOT_DIR}/layout.cmake
        VERBATIM)
endfunction()
