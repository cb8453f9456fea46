#include "search/extract_message.hpp"

namespace quenlix {

namespace {

constexpr bool isRunByte(std::uint8_t c) { return c >= firstRunByte && c <= lastRunByte; }

// What one byte tells about its candidate, noted as the run is gathered so that the tests
// after it need no second pass; a byte that is no run byte ends the run.
enum : std::uint8_t { rejecting = 1, spacing = 2 };

struct RunByteClasses {
    std::uint8_t of[256]{};
};

constexpr RunByteClasses makeRunByteClasses() {
    RunByteClasses classes;
    for (int c = 0; c < 256; ++c)
        if (!isRunByte(static_cast<std::uint8_t>(c))) classes.of[c] = endsRun;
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
    if (!isRunByte(first)) return false;
    const std::uint32_t start = position;
    // The run byte after the 100th is the last one read: its run is too long already.
    char candidate[maxMessageLength + 2];
    candidate[0] = static_cast<char>(first);
    std::uint8_t seen = runByteClasses.of[first];
    const std::uint32_t left = segmentSize - start - 1;
    const std::uint32_t count = left < maxMessageLength + 1 ? left : maxMessageLength + 1;
    const std::uint32_t more = memory.copyRun(segment, start + 1, count, runByteClasses.of, candidate + 1, seen);
    const int length = 1 + static_cast<int>(more);
    if (length > maxMessageLength) {
        position = start + maxMessageLength + 1;
        return false;
    }
    // On the byte that ended the run, or at the segment's end, where the run is tested as is.
    position = start + 1 + more;

    if ((seen & rejecting) != 0 || (seen & spacing) == 0 || length < minMessageLength) return false;

    found.startOffset = static_cast<std::uint16_t>(start);
    for (int i = 0; i < length; ++i) found.chars[i] = candidate[i];
    found.length = static_cast<std::uint8_t>(length);
    return true;
}

}  // namespace quenlix
