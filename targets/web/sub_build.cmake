# The web page in the host build: a sub-build of this source tree with emscripten
# (targets/web/toolchain.cmake) into QUENLIX_WEB_BUILD_DIR, handed the DOS programs this
# build makes; its folder is QUENLIX_WEB_PAGE_DIR. QUENLIX_WEB_UNBUILT is empty then;
# otherwise it says why the page is not built.
option(QUENLIX_WEB_PAGE "Build the web page too, in a sub-build with emscripten" ON)

function(quenlix_web_page)
    set(build_dir ${PROJECT_BINARY_DIR}/web-page)
    set(QUENLIX_WEB_BUILD_DIR ${build_dir} PARENT_SCOPE)
    set(QUENLIX_WEB_PAGE_DIR ${build_dir}/page PARENT_SCOPE)
    set(reason "")
    if(NOT QUENLIX_WEB_PAGE)
        set(reason "QUENLIX_WEB_PAGE is OFF")
    elseif(QUENLIX_DOS_UNBUILT OR NOT QUENLIX_DOS_PROGRAMS)
        set(reason "the page needs the DOS programs, which this build does not make")
    elseif(NOT EXISTS /usr/share/emscripten/cmake/Modules/Platform/Emscripten.cmake)
        set(reason "Debian's emscripten is not installed")
    else()
        find_program(QUENLIX_NPM npm)
        find_program(QUENLIX_NASM nasm)
        if(NOT QUENLIX_NPM)
            set(reason "npm is missing (Debian's nodejs and npm)")
        elseif(NOT QUENLIX_NASM)
            set(reason "nasm is missing (Debian's nasm)")
        endif()
    endif()
    # Said at the end of configure: with the tests, in the line of those left out.
    set(QUENLIX_WEB_UNBUILT "${reason}" PARENT_SCOPE)
    if(reason)
        return()
    endif()
    set(werror OFF)
    if(CMAKE_COMPILE_WARNING_AS_ERROR)
        set(werror ON)
    endif()
    quenlix_sub_build_dir(${build_dir} ${CMAKE_CURRENT_FUNCTION_LIST_DIR}/toolchain.cmake)
    include(ExternalProject)
    ExternalProject_Add(web_page
        SOURCE_DIR ${PROJECT_SOURCE_DIR}
        BINARY_DIR ${build_dir}
        CMAKE_ARGS
            -DCMAKE_TOOLCHAIN_FILE=${CMAKE_CURRENT_FUNCTION_LIST_DIR}/toolchain.cmake
            -DCMAKE_BUILD_TYPE=MinSizeRel
            -DQUENLIX_DOS_PROGRAMS_DIR=${QUENLIX_DOS_BUILD_DIR}
            -DCMAKE_COMPILE_WARNING_AS_ERROR=${werror}
        BUILD_ALWAYS ON
        INSTALL_COMMAND ""
        DEPENDS dos_programs)
endfunction()
quenlix_web_page()
