/*
 * Prints a report's two parts on one line and flushes it at once.
 */
#include "host/report.hpp"

#include <cstdio>

namespace quenlix {

void printReport(const char* program, const Report& report) {
    std::fprintf(stderr, "%s: %s: %s\n", program, report.what.c_str(), report.why.c_str());
    std::fflush(stderr);
}

}  // namespace quenlix
