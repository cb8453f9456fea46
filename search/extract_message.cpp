/*
 * Starts extractRun with the byte at position, cut to a 16-bit offset, and returns its result.
 */
#include "search/extract_message.hpp"

namespace quenlix {

bool extractMessage(MemoryReader& memory, std::uint16_t segment, std::uint32_t& position, FoundMessage& found) {
    return extractRun(memory, segment, position, memory.readByte(segment, static_cast<std::uint16_t>(position)), found);
}

}  // namespace quenlix
