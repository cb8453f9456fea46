/*
 * Reads the byte at position once and passes it to extractRun as a one-byte head to test.
 */
#include "search/extract_message.hpp"

namespace quenlix {

bool extractMessage(MemoryReader& memory, std::uint16_t segment, std::uint32_t& position, FoundMessage& found) {
    const char first = static_cast<char>(memory.readByte(segment, static_cast<std::uint16_t>(position)));
    return extractRun(memory, segment, position, &first, 1, found);
}

}  // namespace quenlix
