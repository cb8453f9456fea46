#include "search/extract_message.hpp"

namespace quenlix {

namespace {

constexpr bool isRunByte(std::uint8_t c) { return c >= firstRunByte && c <= lastRunByte; }

// What one run byte tells about its candidate, noted as the run is gathered so that the
// tests after it need no second pass.
enum : std::uint8_t { rejecting = 1, spacing = 2 };

struct RunByteClasses {
    std::uint8_t of[lastRunByte + 1]{};
};

constexpr RunByteClasses makeRunByteClasses() {
    RunByteClasses classes;
    constexpr Text rejected = "$^%_&#:+-@\"*";
    for (std::uint16_t i = 0; i < rejected.length; ++i) classes.of[static_cast<std::uint8_t>(rejected[i])] = rejecting;
    classes.of[static_cast<std::uint8_t>(' ')] = spacing;
    return classes;
}

constexpr RunByteClasses runByteClasses = makeRunByteClasses();

}  // namespace

bool extractMessage(MemoryReader& memory, std::uint16_t segment, std::uint32_t& position, FoundMessage& found) {
    return extractRun(memory, segment, position, memory.readByte(segment, static_cast<std::uint16_t>(position)), found);
}

bool extractRun(MemoryReader& memory, std::uint16_t segment, std::uint32_t& position, std::uint8_t first,
                FoundMessage& found) {
    const std::uint32_t start = position;
    char candidate[maxMessageLength + 1];
    int length = 0;
    std::uint8_t seen = 0;

    std::uint8_t c = first;
    while (isRunByte(c)) {
        candidate[length++] = static_cast<char>(c);
        seen |= runByteClasses.of[c];
        ++position;
        // At the segment's end there is no next byte: the run gathered so far is tested.
        const bool atEnd = position == segmentSize;
        if (!atEnd) c = memory.readByte(segment, static_cast<std::uint16_t>(position));
        if (length > maxMessageLength) return false;
        if (atEnd) break;
    }

    if ((seen & rejecting) != 0 || (seen & spacing) == 0 || length < minMessageLength) return false;

    found.startOffset = static_cast<std::uint16_t>(start);
    for (int i = 0; i < length; ++i) found.chars[i] = candidate[i];
    found.length = static_cast<std::uint8_t>(length);
    return true;
}

}  // namespace quenlix
