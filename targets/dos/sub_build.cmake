# The DOS programs in the host build: a sub-build of this source tree with the DOS toolchain
# into QUENLIX_DOS_BUILD_DIR, when this machine's compiler can make 16-bit code.
# QUENLIX_DOS_UNBUILT is then empty; otherwise it says why they are not built.
option(QUENLIX_DOS_PROGRAMS "Build the .COM programs too, in a sub-build with the DOS toolchain" ON)

function(quenlix_dos_programs)
    set(QUENLIX_DOS_UNBUILT "" PARENT_SCOPE)
    if(NOT QUENLIX_DOS_PROGRAMS)
        set(QUENLIX_DOS_BUILD_DIR ${PROJECT_SOURCE_DIR}/build/dos CACHE PATH
            "Where the DOSBox tests find the .COM programs when QUENLIX_DOS_PROGRAMS is off (the dos preset's folder)")
        return()
    endif()
    set(toolchain ${CMAKE_CURRENT_FUNCTION_LIST_DIR}/toolchain.cmake)
    set(build_dir ${PROJECT_BINARY_DIR}/dos-programs)
    set(QUENLIX_DOS_BUILD_DIR ${build_dir} PARENT_SCOPE)

    # Once found able, the compiler stays so; a failed check runs again at each configure,
    # so installing what was missing is enough.
    if(NOT QUENLIX_DOS_COMPILER_WORKS)
        set(check_dir ${PROJECT_BINARY_DIR}/dos-compiler-check)
        file(REMOVE_RECURSE ${check_dir})
        # A build of its own, as the sub-build is made: try_compile(PROJECT) would take this
        # build's compiler and flags, without the toolchain's -m16, and always succeed.
        execute_process(
            COMMAND ${CMAKE_COMMAND} -S ${CMAKE_CURRENT_FUNCTION_LIST_DIR}/compiler_check -B ${check_dir}
                    -G ${CMAKE_GENERATOR} -DCMAKE_TOOLCHAIN_FILE=${toolchain} -DCMAKE_BUILD_TYPE=MinSizeRel
            RESULT_VARIABLE failed OUTPUT_VARIABLE output ERROR_VARIABLE output)
        if(NOT failed)
            execute_process(COMMAND ${CMAKE_COMMAND} --build ${check_dir}
                RESULT_VARIABLE failed OUTPUT_VARIABLE built ERROR_VARIABLE built)
            string(APPEND output "${built}")
        endif()
        if(failed)
            file(WRITE ${check_dir}.log "${output}")
            set(reason "the compiler cannot make 16-bit code (g++ -m16 needs Debian's g++-multilib, and a new configure once it is installed): see ${check_dir}.log")
            set(QUENLIX_DOS_UNBUILT "${reason}" PARENT_SCOPE)
            return()
        endif()
        set(QUENLIX_DOS_COMPILER_WORKS ON CACHE INTERNAL "The DOS toolchain's compiler makes 16-bit code")
    endif()

    set(werror OFF)
    if(CMAKE_COMPILE_WARNING_AS_ERROR)
        set(werror ON)
    endif()
    quenlix_sub_build_dir(${build_dir} ${toolchain})
    include(ExternalProject)
    # BUILD_ALWAYS: the sub-build itself decides, incrementally, what a changed source needs.
    ExternalProject_Add(dos_programs
        SOURCE_DIR ${PROJECT_SOURCE_DIR}
        BINARY_DIR ${build_dir}
        CMAKE_ARGS
            -DCMAKE_TOOLCHAIN_FILE=${toolchain}
            -DQUENLIX_DOS=ON
            -DCMAKE_BUILD_TYPE=MinSizeRel
            -DCMAKE_COMPILE_WARNING_AS_ERROR=${werror}
            -DQUENLIX_PROJECT_URL=${QUENLIX_PROJECT_URL}
        BUILD_ALWAYS ON
        INSTALL_COMMAND ""
        BUILD_BYPRODUCTS ${build_dir}/QUENCHIP.COM ${build_dir}/QUENLOW.COM)
endfunction()
quenlix_dos_programs()
