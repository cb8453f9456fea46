#pragma once
// What the programs need of the terminal, checked before anything is drawn.
#include "host/report.hpp"

namespace quenlix {

// Checks that standard input and output are a terminal of a known type that can place
// the cursor and has at least 80 columns and 25 rows. Writes nothing to the terminal.
Report checkTerminal();

}  // namespace quenlix
