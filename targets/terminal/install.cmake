# What `cmake --install` puts where (GNUInstallDirs, so --prefix and DESTDIR apply):
# the two programs, a manual page for each (quenlow's a link to the page both share),
# their bash completion, the README and the licence. Nothing made only for the tests is
# installed. Whatever builds the programs builds the rest of what is installed too, so
# an install after `--target quenchip quenlow` finds everything.
include(GNUInstallDirs)

install(TARGETS quenchip quenlow RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR} COMPONENT programs)

# Manual pages go compressed, as Debian wants them: gzip -n, so the same page always
# gives the same bytes.
find_program(QUENLIX_GZIP NAMES gzip REQUIRED)
set(quenlix_man_dir ${PROJECT_BINARY_DIR}/man)
file(MAKE_DIRECTORY ${quenlix_man_dir})
add_custom_command(OUTPUT ${quenlix_man_dir}/quenchip.1.gz
    COMMAND ${CMAKE_COMMAND} -E copy ${CMAKE_CURRENT_LIST_DIR}/man/quenchip.1 ${quenlix_man_dir}/quenchip.1
    COMMAND ${QUENLIX_GZIP} -9nf ${quenlix_man_dir}/quenchip.1
    DEPENDS ${CMAKE_CURRENT_LIST_DIR}/man/quenchip.1
    COMMENT "Compressing the manual page")
add_custom_target(man_pages ALL DEPENDS ${quenlix_man_dir}/quenchip.1.gz)
add_dependencies(quenchip man_pages)
add_dependencies(quenlow man_pages)
file(CREATE_LINK quenchip.1.gz ${quenlix_man_dir}/quenlow.1.gz SYMBOLIC)
install(FILES ${quenlix_man_dir}/quenchip.1.gz ${quenlix_man_dir}/quenlow.1.gz
        DESTINATION ${CMAKE_INSTALL_MANDIR}/man1 COMPONENT programs)

# bash-completion loads a command's completion from bash-completion/completions under
# each folder of XDG_DATA_DIRS (/usr/local/share, /usr/share: what pkg-config's
# completionsdir names for /usr) and under ~/.local/share: the prefix's own share folder
# serves each of them. One file, as quenlow a link to it.
set(quenlix_completion_dir ${PROJECT_BINARY_DIR}/completion)
file(MAKE_DIRECTORY ${quenlix_completion_dir})
file(CREATE_LINK quenchip ${quenlix_completion_dir}/quenlow SYMBOLIC)
install(FILES ${CMAKE_CURRENT_LIST_DIR}/completion/quenchip.bash DESTINATION ${CMAKE_INSTALL_DATADIR}/bash-completion/completions
        RENAME quenchip COMPONENT programs)
install(FILES ${quenlix_completion_dir}/quenlow DESTINATION ${CMAKE_INSTALL_DATADIR}/bash-completion/completions
        COMPONENT programs)

install(FILES README.md LICENSE DESTINATION ${CMAKE_INSTALL_DOCDIR} COMPONENT programs)

include(${CMAKE_CURRENT_LIST_DIR}/package.cmake)
