#pragma once
// The listing: the messages a walk finds, as lines on standard output, no screen drawn.
#include <cstdint>

#include "search/memory_reader.hpp"
#include "terminal/report.hpp"

namespace quenlix {

// Writes to fd one line (formatListingLine) for each message that the interactive run
// would report, in the same order. Returns the report of a write that failed; a closed
// pipe ends the listing quietly.
Report writeListing(MemoryReader& memory, std::uint16_t segment, int fd);

}  // namespace quenlix
