# quenlix_portable_sources(<variable>): the sources of the portable layers (console and
# search) with full paths, for builds that compile them again with flags of their own.
function(quenlix_portable_sources variable)
    set(sources "")
    foreach(target quenlix_console quenlix_search)
        get_target_property(directory ${target} SOURCE_DIR)
        get_target_property(files ${target} SOURCES)
        list(TRANSFORM files PREPEND "${directory}/")
        list(APPEND sources ${files})
    endforeach()
    set(${variable} ${sources} PARENT_SCOPE)
endfunction()
