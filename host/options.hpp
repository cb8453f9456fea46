#pragma once
// The command line of the host programs: where the searched memory comes from.
#include <string>

namespace quenlix {

enum class MemorySource { machine, image, rom };
enum class Action { run, help, version };

struct Options {
    Action action = Action::run;
    MemorySource source = MemorySource::machine;  // machine: /dev/mem
    std::string path;                             // the file for image and rom
    std::string usageError;                       // not empty: the command line is wrong
};

// Reads argv[1..argc-1]: nothing, --image FILE, --rom FILE (also --image=FILE), --help,
// --version. Anything else, a missing FILE, or two memory sources is a usage error.
Options parseOptions(int argc, const char* const* argv);

// The short usage that --help prints, for the named program and its segment.
std::string usageText(const char* program, const char* segmentDescription);

}  // namespace quenlix
