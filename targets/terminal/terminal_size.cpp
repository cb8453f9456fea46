/*
 * Asks the system for the window size of standard output; a zero dimension counts as unknown.
 */
#include "terminal/terminal_size.hpp"

#include <sys/ioctl.h>
#include <unistd.h>

namespace quenlix {

TerminalSize currentTerminalSize() {
    winsize size{};
    if (ioctl(STDOUT_FILENO, TIOCGWINSZ, &size) == 0 && size.ws_col > 0 && size.ws_row > 0)
        return {size.ws_col, size.ws_row};
    return {};
}

}  // namespace quenlix
