#pragma once
// What the programs need of the terminal, checked before anything is drawn.
#include "console/screen.hpp"
#include "terminal/report.hpp"

namespace quenlix {

// The rows a terminal needs: row 25 holds only the title's credit line, so on 24 rows
// the programs show rows 1 to 24.
inline constexpr int shownRowsAtLeast = screenRows - 1;

// What standard input holds: the keyboard, or the image of the searched memory (as
// --rom - gives it), whose run then reads its keys from the controlling terminal, as
// less does when its input is a file.
enum class StandardInput { keyboard, romImage, memoryImage };

// A terminal that passed the check, or why it did not.
struct CheckedTerminal {
    Report problem;
    // The descriptor the keys are read from: standard input's, or the controlling
    // terminal's (/dev/tty, opened read-only here and left open); -1 with a problem.
    int keyboard = -1;
};

// Checks that the keyboard (standard input, or the controlling terminal where standard
// input holds the image) and standard output are terminals, open for reading and for
// writing, that the descriptors the device opens are left, and that the terminal is of a
// known type that can place the cursor, with a known size of at least 80 columns and
// shownRowsAtLeast rows. Sets terminfo up for it; writes nothing to the terminal.
CheckedTerminal checkTerminal(StandardInput standardInput);

}  // namespace quenlix
