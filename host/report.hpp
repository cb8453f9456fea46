#pragma once
// A failure the programs stop on: what failed and why, reported as one line.
#include <string>

namespace quenlix {

struct Report {
    std::string what;  // empty: nothing failed
    std::string why;
    bool failed() const { return !what.empty(); }
};

// Writes "program: what: why" as one line on standard error.
void printReport(const char* program, const Report& report);

}  // namespace quenlix
