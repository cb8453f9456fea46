#pragma once
// A failure the programs stop on: what failed and why, reported as one line.
#include <string>
#include <string_view>

namespace quenlix {

struct Report {
    std::string what;  // empty: nothing failed
    std::string why;
    bool failed() const { return !what.empty(); }
};

// Text from outside the program (a file name, an argument, the terminal's type) as a
// report shows it: printable ASCII and valid UTF-8 as they are; a backslash as \\; tab,
// line feed and carriage return as \t, \n, \r; other control bytes, DEL and bytes that
// are not valid UTF-8 as \xHH; C1 controls and the characters that break or reorder a
// line (U+2028, U+2029, the bidirectional controls) as \uHHHH. The result holds no
// control character and no line break.
std::string visible(std::string_view text);

// Writes "program: what: why" as one line on standard error, its text made visible().
void printReport(const char* program, const Report& report);
// Writes "program: notice" likewise, for what the user should know of a run that goes on.
void printNotice(const char* program, const std::string& notice);
// Writes "program: problem (see program --help)" likewise, for a wrong command line.
void printUsageError(const char* program, const std::string& problem);

}  // namespace quenlix
