#pragma once
// The entry of both host programs: command line, memory source, terminal, the run.
#include "search/scan_profile.hpp"

namespace quenlix {

struct HostProgram {
    const char* name;  // as the error reports and --help name the program
    const ScanProfile& profile;
    const char* searchedArea;  // for --help: what the segment holds
};

// Runs the program and returns its exit status: the run's own on success, 1 when the
// memory or the terminal cannot be used or the run cannot have the memory it needs, 2
// for a wrong command line, 0 after --help or --version. An ending signal ends the
// program by that signal.
int hostMain(int argc, const char* const* argv, const HostProgram& program);

}  // namespace quenlix
