/*
 * Checks the terminal in steps that build on each other and returns the first failure as a Report,
 * or an empty one. The descriptors and TERM come first, then setupterm loads the terminfo entry,
 * which the capability and size queries after it read.
 */
#include "host/terminal_check.hpp"

#include <cstdlib>
#include <string>
#include <unistd.h>

#define NCURSES_NOMACROS
#include <curses.h>
#include <term.h>

#include "console/screen.hpp"
#include "console/terminal/terminal_size.hpp"

namespace quenlix {

namespace {

bool hasString(const char* capability) {
    // tigetstr returns null for a capability the terminal lacks and -1, cast to a pointer, for a
    // name that is not a string capability.
    const char* value = tigetstr(capability);
    return value != nullptr && value != reinterpret_cast<const char*>(-1);
}

std::string terminalTypeName() {
    const char* name = std::getenv("TERM");
    return name == nullptr || *name == 0 ? std::string() : std::string(name);
}

}  // namespace

Report checkTerminal() {
    if (!isatty(STDIN_FILENO)) return {"cannot use standard input", "it is not a terminal; run the program in one"};
    if (!isatty(STDOUT_FILENO)) return {"cannot use standard output", "it is not a terminal; run the program in one"};

    const std::string type = terminalTypeName();
    if (type.empty()) return {"cannot use the terminal", "its type is not known (TERM is not set)"};
    int status = 0;
    // With a status pointer setupterm returns an error instead of printing a message and exiting;
    // the null name makes it use TERM.
    if (setupterm(nullptr, STDOUT_FILENO, &status) != OK) {
        if (status == -1) return {"cannot use the terminal", "the terminfo database cannot be found"};
        if (status == 1)
            return {"cannot use the terminal",
                    "type \"" + type + "\" is a hardcopy terminal and cannot place the cursor"};
        return {"cannot use the terminal", "type \"" + type + "\" is not known to the terminfo database"};
    }
    if (!hasString("cup")) return {"cannot use the terminal", "type \"" + type + "\" cannot place the cursor"};

    TerminalSize size = currentTerminalSize();
    // A column count of zero makes terminfo's figures stand in for both dimensions. tigetnum gives
    // a negative number where the entry has none, which fails the test below and is reported as 0.
    if (size.columnCount == 0) size = {tigetnum("cols"), tigetnum("lines")};
    if (size.columnCount < screenColumns || size.rowCount < screenRows)
        return {"terminal too small", "it has " + std::to_string(size.columnCount > 0 ? size.columnCount : 0) +
                                          " columns and " + std::to_string(size.rowCount > 0 ? size.rowCount : 0) +
                                          " rows; it needs at least " + std::to_string(screenColumns) +
                                          " columns and " + std::to_string(screenRows) + " rows"};
    return {};
}

}  // namespace quenlix
