# The Console's device on a terminal, through terminfo alone (ncurses' libtinfo): its
# strings, their parameters and padding; no screen management of a library's own.
find_path(TERMINFO_INCLUDE_DIR term.h REQUIRED)
find_library(TERMINFO_LIBRARY NAMES tinfo ncursesw ncurses REQUIRED)

add_library(quenlix_terminal STATIC
    key_decoder.cpp
    keyboard_reader.cpp
    screen_painter.cpp
    terminal_device.cpp
    terminal_output.cpp
    terminal_palette.cpp
    terminal_signals.cpp
    terminal_size.cpp
)
target_include_directories(quenlix_terminal SYSTEM PUBLIC ${TERMINFO_INCLUDE_DIR})
target_link_libraries(quenlix_terminal PUBLIC quenlix_console ${TERMINFO_LIBRARY})
