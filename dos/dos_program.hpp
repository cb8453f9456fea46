#pragma once
// The DOS entry both programs share: one run on the BIOS device over real memory.
#include <cstdint>

#include "search/scan_profile.hpp"

namespace quenlix {

// Runs the program with profile, then hands the display back; returns the exit status.
// name starts any error report.
int runDosProgram(const char* name, const ScanProfile& profile);

}  // namespace quenlix
