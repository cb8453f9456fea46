# cmake -DTEMPLATE=licences.html.in -DOUTPUT=<licences.html> -DQUENLIX_LICENSE=<LICENSE>
#       -DV86_DIR=<node_modules/v86> -P licences.cmake
# The page's licences: ours, v86's notice, and SeaBIOS's and SeaVGABIOS's LGPLv3 (with the
# GPLv3 it builds on) and Debian's copyright file, with the source package the firmware
# comes from, read from the system at build time. Beside it, parts.js: the versions the
# page names in its status line.
find_program(DPKG_QUERY dpkg-query REQUIRED)
execute_process(COMMAND ${DPKG_QUERY} -W "-f=\${source:Package} \${source:Version} \${Version}" seabios
    OUTPUT_VARIABLE seabios RESULT_VARIABLE status)
if(NOT status EQUAL 0)
    message(FATAL_ERROR "Debian's seabios is not installed: the page ships its firmware")
endif()
separate_arguments(seabios UNIX_COMMAND "${seabios}")
list(GET seabios 0 SEABIOS_SOURCE)
list(GET seabios 1 SEABIOS_SOURCE_VERSION)
list(GET seabios 2 SEABIOS_VERSION)
string(REGEX REPLACE "-[^-]*$" "" SEABIOS_UPSTREAM "${SEABIOS_VERSION}")
file(READ ${V86_DIR}/package.json v86_package)
string(JSON V86_VERSION GET "${v86_package}" version)

# The text of a file, fit to stand in HTML.
function(escaped variable path)
    file(READ ${path} text)
    string(REPLACE "&" "&amp;" text "${text}")
    string(REPLACE "<" "&lt;" text "${text}")
    string(REPLACE ">" "&gt;" text "${text}")
    set(${variable} "${text}" PARENT_SCOPE)
endfunction()
escaped(QUENLIX_LICENSE_TEXT ${QUENLIX_LICENSE})
escaped(V86_LICENSE_TEXT ${V86_DIR}/LICENSE)
escaped(SEABIOS_COPYRIGHT_TEXT /usr/share/doc/seabios/copyright)
escaped(LGPL3_TEXT /usr/share/common-licenses/LGPL-3)
escaped(GPL3_TEXT /usr/share/common-licenses/GPL-3)

get_filename_component(directory ${OUTPUT} DIRECTORY)
configure_file(${TEMPLATE} ${OUTPUT} @ONLY)
file(WRITE ${directory}/parts.js.new
    "// Generated at build time from the installed packages: what the page ships.\n"
    "export const parts = {\n"
    "    seabios: \"${SEABIOS_UPSTREAM}\",\n"
    "    seabiosPackage: \"${SEABIOS_SOURCE} ${SEABIOS_VERSION}\",\n"
    "    v86: \"${V86_VERSION}\",\n"
    "};\n")
file(COPY_FILE ${directory}/parts.js.new ${directory}/parts.js ONLY_IF_DIFFERENT)
file(REMOVE ${directory}/parts.js.new)
