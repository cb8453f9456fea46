# cmake -DTEMPLATE=licences.html.in -DOUTPUT=<licences.html> -DQUENLIX_LICENSE=<LICENSE>
#       -DV86_DIR=<node_modules/v86> -P licences.cmake
# The page's licences: ours, v86's notice, and for each firmware package (seabios, bochsbios,
# vgabios) Debian's copyright file and the licence texts it names, with the source package
# and version the firmware comes from, read from the system at build time. Beside it,
# parts.js: the versions the page names in its status line.
find_program(DPKG_QUERY dpkg-query REQUIRED)
# <PREFIX>_SOURCE, <PREFIX>_SOURCE_VERSION, <PREFIX>_VERSION and <PREFIX>_UPSTREAM of an
# installed Debian package.
function(debian_package prefix package)
    execute_process(COMMAND ${DPKG_QUERY} -W "-f=\${source:Package} \${source:Version} \${Version}" ${package}
        OUTPUT_VARIABLE fields RESULT_VARIABLE status)
    if(NOT status EQUAL 0)
        message(FATAL_ERROR "Debian's ${package} is not installed: the page ships its firmware")
    endif()
    separate_arguments(fields UNIX_COMMAND "${fields}")
    list(GET fields 0 source)
    list(GET fields 1 source_version)
    list(GET fields 2 version)
    string(REGEX REPLACE "(\\+[^+-]*)?-[^-]*$" "" upstream "${version}")
    set(${prefix}_SOURCE "${source}" PARENT_SCOPE)
    set(${prefix}_SOURCE_VERSION "${source_version}" PARENT_SCOPE)
    set(${prefix}_VERSION "${version}" PARENT_SCOPE)
    set(${prefix}_UPSTREAM "${upstream}" PARENT_SCOPE)
endfunction()
debian_package(SEABIOS seabios)
debian_package(BOCHSBIOS bochsbios)
debian_package(VGABIOS vgabios)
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
escaped(BOCHSBIOS_COPYRIGHT_TEXT /usr/share/doc/bochsbios/copyright)
escaped(VGABIOS_COPYRIGHT_TEXT /usr/share/doc/vgabios/copyright)
escaped(LGPL2_TEXT /usr/share/common-licenses/LGPL-2)
escaped(LGPL21_TEXT /usr/share/common-licenses/LGPL-2.1)
escaped(LGPL3_TEXT /usr/share/common-licenses/LGPL-3)
escaped(GPL3_TEXT /usr/share/common-licenses/GPL-3)

get_filename_component(directory ${OUTPUT} DIRECTORY)
configure_file(${TEMPLATE} ${OUTPUT} @ONLY)
file(WRITE ${directory}/parts.js.new
    "// Generated at build time from the installed packages: what the page ships.\n"
    "export const parts = {\n"
    "    seabios: \"${SEABIOS_UPSTREAM}\",\n"
    "    seabiosPackage: \"seabios ${SEABIOS_VERSION}\",\n"
    "    bochsbios: \"${BOCHSBIOS_UPSTREAM}\",\n"
    "    bochsbiosPackage: \"bochsbios ${BOCHSBIOS_VERSION}\",\n"
    "    v86: \"${V86_VERSION}\",\n"
    "};\n")
file(COPY_FILE ${directory}/parts.js.new ${directory}/parts.js ONLY_IF_DIFFERENT)
file(REMOVE ${directory}/parts.js.new)
