/*
 * Tests the terminal in a fixed order and stops at the first thing that fails, so the user reads
 * one problem at a time, as a Report; an empty Report means that a check passed. checkTerminal
 * chooses the descriptor for the keys and tests it, then leaves output, spare descriptors, type
 * and size to checkOutputAndType. Later checks lean on earlier ones: terminfo is set up only once
 * standard output is known to be a terminal and TERM has a usable length.
 */
#include "terminal/terminal_check.hpp"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <string>
#include <sys/resource.h>
#include <unistd.h>

#include "console/screen.hpp"
#include "terminal/terminal_output.hpp"
#include "terminal/terminal_size.hpp"

namespace quenlix {

namespace {

// The longest terminal type name terminfo looks up.
constexpr std::size_t longestTypeName = 512;
// Descriptors the device opens beside the three standard ones: the wake-up pipe's two
// and the terminal once more; the terminfo entry's file is open meanwhile, before them.
constexpr int descriptorsNeeded = 3;
// Where the keys come from when standard input holds the image.
constexpr const char* controllingTerminal = "/dev/tty";

// Unset and empty TERM both come back as an empty string, so the caller has one case to report.
std::string terminalTypeName() {
    const char* name = std::getenv("TERM");
    return name == nullptr || *name == 0 ? std::string() : std::string(name);
}

// How descriptor fd was opened: O_RDONLY, O_WRONLY or O_RDWR.
int accessMode(int fd) { return fcntl(fd, F_GETFL) & O_ACCMODE; }

// Why the keys cannot be read on fd, reported as what.
Report keyboardProblem(int fd, const char* what) {
    // Being a terminal is tested first, so a file opened for writing only is reported as no
    // terminal rather than as one that cannot be read.
    if (!isatty(fd)) return {what, "it is not a terminal; run the program in one"};
    if (accessMode(fd) == O_WRONLY) return {what, "it is the terminal opened for writing only, so no key can be read"};
    return {};
}

// Whether descriptorsNeeded more descriptors can be opened; errno says why not.
bool descriptorsLeft() {
    int opened[descriptorsNeeded];
    int count = 0;
    while (count < descriptorsNeeded) {
        // Duplicating standard input takes a free descriptor without opening a file. The
        // duplicates are held together until the count is reached; closing each at once would only
        // show that one is left. With two free, the third call fails and count stays 2.
        const int fd = fcntl(STDIN_FILENO, F_DUPFD_CLOEXEC, 0);
        if (fd < 0) break;
        opened[count++] = fd;
    }
    // close may change errno, and the caller tells its causes apart by it, so the failed call's
    // value is kept across the loop. It means something only when false is returned.
    const int why = errno;
    for (int i = 0; i < count; ++i) close(opened[i]);
    errno = why;
    return count == descriptorsNeeded;
}

// The checks after the keyboard's own, whose descriptor is open.
Report checkOutputAndType() {
    if (!isatty(STDOUT_FILENO))
        return {"cannot use standard output",
                "it is not a terminal; run the program in one, or use --list for the messages as lines of text"};
    if (accessMode(STDOUT_FILENO) == O_RDONLY)
        return {"cannot use standard output", "it is the terminal opened for reading only, so nothing can be shown"};

    if (!descriptorsLeft()) {
        // EMFILE is the process's own limit, which the message below can give as a number; other
        // causes, such as a full system-wide table, get the system's text.
        if (errno != EMFILE) return {"cannot use the terminal", std::strerror(errno)};
        rlimit limit{};
        getrlimit(RLIMIT_NOFILE, &limit);
        return {"cannot use the terminal", "too many open files: ulimit -n allows " + std::to_string(limit.rlim_cur) +
                                               ", and the program needs " + std::to_string(descriptorsNeeded) +
                                               " more than it has open"};
    }

    const std::string type = terminalTypeName();
    if (type.empty()) return {"cannot use the terminal", "its type is not known (TERM is not set)"};
    // A name of 512 characters still passes; 513 is refused here, before terminfo is asked.
    if (type.size() > longestTypeName)
        return {"cannot use the terminal", "its type's name (TERM) is " + std::to_string(type.size()) +
                                               " characters long; no terminal type has a name over " +
                                               std::to_string(longestTypeName)};
    // There is no default: a value without a case would go on to the size check as if ready, so a
    // new one needs its own return.
    switch (setUpTerminfo(STDOUT_FILENO)) {
        case TerminfoSetup::ready: break;
        case TerminfoSetup::noDatabase: return {"cannot use the terminal", "the terminfo database cannot be found"};
        case TerminfoSetup::hardcopy:
            return {"cannot use the terminal",
                    "type \"" + type + "\" is a hardcopy terminal and cannot place the cursor"};
        case TerminfoSetup::unknownType:
            return {"cannot use the terminal", "type \"" + type + "\" is not known to the terminfo database"};
        case TerminfoSetup::cannotPlaceCursor:
            return {"cannot use the terminal", "type \"" + type + "\" cannot place the cursor"};
    }

    const TerminalSize size = currentTerminalSize();
    // Zero in either dimension means unknown, and must be caught before the next test, which would
    // call such a terminal too small.
    if (size.columnCount == 0 || size.rowCount == 0)
        return {"cannot use the terminal", "its size is not known (the system gives " + std::to_string(size.rowCount) +
                                               " rows and " + std::to_string(size.columnCount) +
                                               " columns); set it, for example with \"stty rows 25 cols 80\""};
    // 80 columns by 24 rows pass; 79 by 25 and 80 by 23 do not.
    if (size.columnCount < screenColumns || size.rowCount < shownRowsAtLeast)
        return {"terminal too small", "it has " + std::to_string(size.columnCount) + " columns and " +
                                          std::to_string(size.rowCount) + " rows; it needs at least " +
                                          std::to_string(screenColumns) + " columns and " +
                                          std::to_string(shownRowsAtLeast) + " rows"};
    return {};
}

}  // namespace

CheckedTerminal checkTerminal(StandardInput standardInput) {
    if (standardInput == StandardInput::keyboard) {
        Report problem = keyboardProblem(STDIN_FILENO, "cannot use standard input");
        if (!problem.failed()) problem = checkOutputAndType();
        return problem.failed() ? CheckedTerminal{problem, -1} : CheckedTerminal{{}, STDIN_FILENO};
    }
    const bool rom = standardInput == StandardInput::romImage;
    const std::string held = std::string("standard input holds the ") + (rom ? "ROM image" : "memory image");
    // O_NOCTTY keeps the open from changing which terminal controls the process, and O_CLOEXEC
    // keeps the descriptor out of programs it executes.
    const int keyboard = open(controllingTerminal, O_RDONLY | O_CLOEXEC | O_NOCTTY);
    if (keyboard < 0) {
        // ENXIO is what opening /dev/tty gives a process without a controlling terminal; the
        // advice then names the option that matches the image.
        const std::string why =
            errno == ENXIO ? held + ", and there is no terminal to read them from; use --list, or give the image as " +
                                 (rom ? "--rom" : "--image") + " FILE"
                           : held + ", and the controlling terminal (" + controllingTerminal +
                                 ") cannot be opened: " + std::strerror(errno);
        return {{"cannot read the keys", why}, -1};
    }
    Report problem = keyboardProblem(keyboard, "cannot read the keys from the controlling terminal");
    if (!problem.failed()) problem = checkOutputAndType();
    // On success the caller takes over the open descriptor. On failure the result carries -1, so
    // it has to be closed here or it would stay open with no one holding its number.
    if (!problem.failed()) return {{}, keyboard};
    close(keyboard);
    return {problem, -1};
}

}  // namespace quenlix
