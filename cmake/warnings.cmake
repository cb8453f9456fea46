# Warnings for one target; errors in CI so no warning lands.
option(QUENLIX_WERROR "Treat warnings as errors" OFF)
function(quenlix_warnings target)
    target_compile_options(${target} PRIVATE -Wall -Wextra -Wpedantic -Wconversion -Wsign-conversion -Wshadow)
    if(QUENLIX_WERROR)
        target_compile_options(${target} PRIVATE -Werror)
    endif()
endfunction()
