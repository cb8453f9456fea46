#pragma once
// The command line of the host programs: what to do, and where the searched memory
// comes from.
#include <cstdint>
#include <string>

namespace quenlix {

enum class MemorySource { machine, image, rom };
enum class Action { run, help, version };

struct Options {
    Action action = Action::run;
    bool list = false;                            // lines on standard output, no screens
    MemorySource source = MemorySource::machine;  // machine: /dev/mem
    std::string path;                             // the file for image and rom
    std::string usageError;                       // not empty: the command line is wrong
};

// Reads argv[1..argc-1] by the C library's getopt_long, which prints nothing: -l/--list,
// --image FILE, --rom FILE (also --image=FILE), -h/--help, -V/--version, -- to end the
// options. An unknown option, a FILE missing or empty, two memory sources, or any word
// that is not an option is a usage error. --help wins over --version.
Options parseOptions(int argc, const char* const* argv);

// What --help prints, lines of at most 80 columns: the named program, what it searches
// (a phrase) in which segment, examples, and where to report problems: the issue tracker
// of the repository at projectUrl, or, where that is empty, the README's section on it.
std::string usageText(const char* program, const char* searchedArea, std::uint16_t segment, const char* projectUrl);

// What --version prints: program, package and version, copyright, licence.
std::string versionText(const char* program, const char* version);

}  // namespace quenlix
