#pragma once
// The listing: the messages a walk finds, as lines on standard output, no screen drawn.
#include <cstdint>

#include "search/memory_reader.hpp"
#include "terminal/report.hpp"

namespace quenlix {

// Writes to fd one line for each message that the interactive run would report, in
// the same order: segment and offset as four upper-case hexadecimal digits each
// ("F000:E00E"), a tab, the length in decimal, a tab, the text. Returns the report of
// a write that failed; a closed pipe ends the listing quietly.
Report writeListing(MemoryReader& memory, std::uint16_t segment, int fd);

}  // namespace quenlix
