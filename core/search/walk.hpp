#pragma once
// The walk over a segment, shared by the interactive run and the listing: one step at
// each offset from position on, and the messages it meets.
#include <cstdint>

#include "search/extract_message.hpp"
#include "search/memory_reader.hpp"

namespace quenlix {

// Calls step(position) while position is at most 65535, adding 1 after every step
// whatever the step did to position, so the next step begins past the bytes it read.
template <typename Step>
void walkSegment(std::uint32_t& position, Step&& step) {
    while (position < segmentSize) {
        step(position);
        ++position;
    }
}

// Calls take(found) for each message a whole walk of segment finds, in walk order:
// exactly the messages the interactive run reports, read the same way.
template <typename Take>
void listMessages(MemoryReader& memory, std::uint16_t segment, Take&& take) {
    std::uint32_t position = 0;
    walkSegment(position, [&](std::uint32_t& at) {
        FoundMessage found;
        if (extractMessage(memory, segment, at, found)) take(found);
    });
}

}  // namespace quenlix
