# The Debian package: `cpack -G DEB` in a build folder (the release preset's for the one
# to ship) gives quenlix_<version>-<release>_<arch>.deb. Besides what `cmake --install`
# puts in, it carries Debian's copyright file and changelog, which only a package needs.
set(QUENLIX_DEB_RELEASE 1 CACHE STRING "The Debian revision of the package")
# The package's Maintainer is whoever makes it, as Debian requires a name and an address
# that receives mail; there is no default, and only cpack -G DEB asks for one.
set(QUENLIX_PACKAGE_MAINTAINER "" CACHE STRING "The Debian package's Maintainer, \"NAME <ADDRESS>\": the packager's own")
set(QUENLIX_DEB_VERSION ${PROJECT_VERSION}-${QUENLIX_DEB_RELEASE})

set(quenlix_deb_dir ${PROJECT_BINARY_DIR}/debian)
configure_file(${CMAKE_CURRENT_LIST_DIR}/debian/changelog.in ${quenlix_deb_dir}/changelog.Debian @ONLY)
add_custom_command(OUTPUT ${quenlix_deb_dir}/changelog.Debian.gz
    COMMAND ${QUENLIX_GZIP} -9nkf ${quenlix_deb_dir}/changelog.Debian
    DEPENDS ${quenlix_deb_dir}/changelog.Debian
    COMMENT "Compressing the Debian changelog")
add_custom_target(debian_changelog ALL DEPENDS ${quenlix_deb_dir}/changelog.Debian.gz)

# Debian's machine-readable copyright file, its licence text taken from LICENSE.
file(STRINGS ${PROJECT_SOURCE_DIR}/LICENSE quenlix_licence_lines)
list(SUBLIST quenlix_licence_lines 4 -1 quenlix_licence_lines)  # past the title and the copyright
set(quenlix_licence "")
foreach(line IN LISTS quenlix_licence_lines)
    if(line STREQUAL "")
        string(APPEND quenlix_licence " .\n")
    else()
        string(APPEND quenlix_licence " ${line}\n")
    endif()
endforeach()
set(quenlix_upstream_source "")
if(QUENLIX_PROJECT_URL)
    set(quenlix_upstream_source "Source: ${QUENLIX_PROJECT_URL}\n")
endif()
file(WRITE ${quenlix_deb_dir}/copyright
"Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/
Upstream-Name: Quenlix
${quenlix_upstream_source}
Files: *
Copyright: 2026 the Quenlix authors
License: Expat
${quenlix_licence}")

install(FILES ${quenlix_deb_dir}/copyright ${quenlix_deb_dir}/changelog.Debian.gz
        DESTINATION ${CMAKE_INSTALL_DOCDIR} COMPONENT debian EXCLUDE_FROM_ALL)

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME quenlix)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_CONTACT "${QUENLIX_PACKAGE_MAINTAINER}")
if(QUENLIX_PROJECT_URL)
    set(CPACK_DEBIAN_PACKAGE_HOMEPAGE "${QUENLIX_PROJECT_URL}")
endif()
# Read by cpack as it starts: a package without its maintainer is refused there.
set(CPACK_PROJECT_CONFIG_FILE ${CMAKE_CURRENT_LIST_DIR}/package_check.cmake)
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "show the plain text hidden in a PC's BIOS and DOS memory")
set(CPACK_PACKAGE_DESCRIPTION
"Two small interactive terminal programs walk one 64 KB segment of a PC's
memory and show, one at a time, every run of plain text that looks like prose,
with where it lies and its length: quenchip the ROM BIOS (segment F000),
quenlow the top of the real-mode address space (segment FFFF), where DOS keeps
many of its messages.

They read this machine's memory through /dev/mem, a raw memory dump or a BIOS
ROM image, and can list what they find as lines of text, to compare two BIOS
versions with diff.")
set(CPACK_STRIP_FILES ON)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_DEB_COMPONENT_INSTALL ON)
set(CPACK_COMPONENTS_GROUPING ALL_COMPONENTS_IN_ONE)
set(CPACK_COMPONENTS_ALL programs debian)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_RELEASE ${QUENLIX_DEB_RELEASE})
set(CPACK_DEBIAN_PACKAGE_SECTION utils)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
include(CPack)
