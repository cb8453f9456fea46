# cmake -DFILES="a.cpp;b.hpp" -P check_includes.cmake
# Fails when a core file includes a header of its own tree outside console/ and search/
# (a target's, or one reached by a relative path).
set(failures "")
foreach(file IN LISTS FILES)
    file(STRINGS ${file} includes REGEX "^[ \t]*#[ \t]*include[ \t]*\"")
    foreach(line IN LISTS includes)
        if(NOT line MATCHES "^[ \t]*#[ \t]*include[ \t]*\"(console|search)/[A-Za-z0-9_]+\\.hpp\"")
            string(APPEND failures "  ${file}: ${line}\n")
        endif()
    endforeach()
endforeach()
if(failures)
    message(FATAL_ERROR "The core includes what is not the core's:\n${failures}")
endif()
