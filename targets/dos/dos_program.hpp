#pragma once
// The DOS entry both programs share: one run on the BIOS device over real memory.
#include <cstdint>

#include "search/scan_profile.hpp"

namespace quenlix {

// What a program is: its name, which starts any error report, its profile, and the memory
// it searches in words for its usage (one line of at most 60 characters).
struct DosProgram {
    const char* name;
    const ScanProfile& profile;
    const char* searches;
};

// Runs the program, then hands the display back; returns the exit status. A command line
// of /? prints the usage through DOS and returns 0 without touching the display; any other
// command line is ignored.
int runDosProgram(const DosProgram& program);

// Whether the command line asks for the usage: /? as its first word.
bool asksForUsage(Text commandLine);

}  // namespace quenlix
