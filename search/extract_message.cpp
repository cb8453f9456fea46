#include "search/extract_message.hpp"

namespace quenlix {

namespace {

constexpr bool isRunByte(std::uint8_t c) { return c >= 32 && c <= 122; }

constexpr bool contains(const char* chars, int length, char wanted) {
    for (int i = 0; i < length; ++i)
        if (chars[i] == wanted) return true;
    return false;
}

constexpr char rejectedCharacters[] = {'$', '^', '%', '_', '&', '#', ':', '+', '-', '@', '"'};

}  // namespace

bool extractMessage(MemoryReader& memory, std::uint16_t segment, std::uint32_t& position, FoundMessage& found) {
    constexpr std::uint32_t segmentEnd = 65536;
    const std::uint32_t start = position;
    char candidate[maxMessageLength + 1];
    int length = 0;

    std::uint8_t c = memory.readByte(segment, static_cast<std::uint16_t>(position));
    while (isRunByte(c)) {
        candidate[length++] = static_cast<char>(c);
        ++position;
        // At the segment's end there is no next byte: the run gathered so far is tested.
        const bool atEnd = position == segmentEnd;
        if (!atEnd) c = memory.readByte(segment, static_cast<std::uint16_t>(position));
        if (length > maxMessageLength) return false;
        if (atEnd) break;
    }

    for (char rejected : rejectedCharacters)
        if (contains(candidate, length, rejected)) return false;
    if (!contains(candidate, length, ' ')) return false;
    if (contains(candidate, length, '*')) return false;
    if (length < minMessageLength) return false;

    found.startOffset = static_cast<std::uint16_t>(start);
    for (int i = 0; i < length; ++i) found.chars[i] = candidate[i];
    found.length = static_cast<std::uint8_t>(length);
    return true;
}

}  // namespace quenlix
