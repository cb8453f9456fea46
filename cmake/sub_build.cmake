# quenlix_sub_build_dir(DIR TOOLCHAIN): a sub-build whose toolchain file was another (the
# tree's files moved) is removed, since CMake reads the toolchain only at the first configure.
function(quenlix_sub_build_dir build_dir toolchain)
    file(GLOB systems ${build_dir}/CMakeFiles/*/CMakeSystem.cmake)
    foreach(system ${systems})
        file(STRINGS ${system} included REGEX "^include\\(")
        if(NOT included STREQUAL "" AND NOT included STREQUAL "include(\"${toolchain}\")")
            message(STATUS "The sub-build ${build_dir} had another toolchain file: made anew")
            file(REMOVE_RECURSE ${build_dir})
            return()
        endif()
    endforeach()
endfunction()
