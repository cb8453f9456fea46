#pragma once
// What the programs need of the terminal, checked before anything is drawn.
#include "host/report.hpp"

namespace quenlix {

inline constexpr int neededColumns = 80;
inline constexpr int neededRows = 25;

struct TerminalSize {
    int columnCount = 0;
    int rowCount = 0;
};

// The terminal's size as the system knows it now; zeros when it does not know.
TerminalSize currentTerminalSize();

// Checks that standard input and output are a terminal of a known type that can place
// the cursor and has at least 80 columns and 25 rows. Writes nothing to the terminal.
Report checkTerminal();

}  // namespace quenlix
