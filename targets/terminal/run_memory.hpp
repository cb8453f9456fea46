#pragma once
// The memory a run needs, had at its start, and the end of a run that cannot have it.
#include "console/device.hpp"

namespace quenlix {

// Maps more stack than any run needs, and takes and gives back to the allocator, which
// keeps it for the run, more heap than any run needs: ncurses does not check all of its allocations (setupterm faults
// where one fails, as under a low ulimit -v), so a run that cannot have its memory is told so here, before any other
// step. Returns false when the memory cannot be had.
bool reserveRunMemory();

// From now on an allocation by new that fails ends the program as endOutOfMemory does.
void endRunOutOfMemory(const char* program);

// Where the terminal is in use, so that a run ended for want of memory gives it back
// first; null when none is.
void setDeviceInUse(Device* device);

// Ends the program with "program: cannot get the memory the run needs: why" (with the
// limit that ulimit -v sets, where one is set) and status 1, through the device in
// use where there is one. Allocates nothing.
[[noreturn]] void endOutOfMemory();

}  // namespace quenlix
