#pragma once
// What the programs need of the terminal, checked before anything is drawn.
#include "console/screen.hpp"
#include "host/report.hpp"

namespace quenlix {

// The rows a terminal needs: row 25 holds only the title's credit line, so on 24 rows
// the programs show rows 1 to 24.
inline constexpr int shownRowsAtLeast = screenRows - 1;

// Checks that standard input and output are the terminal, open for reading and for
// writing, that the descriptors the device opens are left, and that the terminal is of a
// known type that can place the cursor, with a known size of at least 80 columns and
// shownRowsAtLeast rows. Sets terminfo up for it; writes nothing to the terminal.
Report checkTerminal();

}  // namespace quenlix
