# Read by cpack before it makes a package (CPACK_PROJECT_CONFIG_FILE): the Debian package
# needs the maintainer that only the packager can name.
if(CPACK_GENERATOR STREQUAL "DEB" AND CPACK_PACKAGE_CONTACT STREQUAL "")
    message(FATAL_ERROR "The Debian package needs its maintainer: configure the build with "
                        "-DQUENLIX_PACKAGE_MAINTAINER=\"NAME <ADDRESS>\" (the packager's own name and address)")
endif()
