#pragma once
// Byte reads of the searched memory, the only platform operation the search calls.
#include <cstdint>

#include "search/run_rules.hpp"

namespace quenlix {

// The bytes of one segment: offsets 0 to segmentSize - 1.
inline constexpr std::uint32_t segmentSize = 0x10000;

class MemoryReader {
public:
    // The byte at the real-mode address segment x 16 + offset. Never writes memory.
    virtual std::uint8_t readByte(std::uint16_t segment, std::uint16_t offset) = 0;

    // Reads up to count bytes from offset on (offset + count at most segmentSize), each
    // once and in increasing order, and stops at the first whose value lies in low..high,
    // which it leaves in found. Returns the number of bytes before that one, or count when
    // none lay in the range (found is then left alone). A reader may override it with a
    // faster loop that reads the same bytes in the same order.
    virtual std::uint32_t skipOutside(std::uint16_t segment, std::uint32_t offset, std::uint32_t count,
                                      std::uint8_t low, std::uint8_t high, std::uint8_t& found) {
        for (std::uint32_t n = 0; n < count; ++n) {
            const std::uint8_t c = readByte(segment, static_cast<std::uint16_t>(offset + n));
            if (c >= low && c <= high) {
                found = c;
                return n;
            }
        }
        return count;
    }

    // Reads up to count bytes from offset on (offset + count at most segmentSize), each once
    // and in increasing order, copying each to out and or-ing its classes[] entry into seen,
    // and stops after the first whose class has endsRun (copied too). Returns the number of
    // bytes before that one, or count when none ended the run. A reader may override it
    // with a faster loop that reads the same bytes in the same order.
    virtual std::uint32_t copyRun(std::uint16_t segment, std::uint32_t offset, std::uint32_t count,
                                  const std::uint8_t (&classes)[256], char* out, std::uint8_t& seen) {
        for (std::uint32_t n = 0; n < count; ++n) {
            const std::uint8_t c = readByte(segment, static_cast<std::uint16_t>(offset + n));
            out[n] = static_cast<char>(c);
            seen |= classes[c];
            if ((classes[c] & endsRun) != 0) return n;
        }
        return count;
    }

    // Takes up to count steps of the walk from offset on that start no message, reading each
    // byte once and in increasing order, as the walk does: a step whose byte is a run byte
    // reads its run up to the byte that ends it (longestRunRead bytes at most), and the next
    // step starts after the last byte it read. Stops before the first step that starts a
    // message, with found filled and next its first offset, or at the segment's end, with
    // next past segmentSize - 1 (as the walk's position would be after its last step).
    // Returns the steps taken; a message was found when they are fewer than count and next
    // is in the segment. findMessageOver (extract_message.hpp) gives it over the reader's own
    // calls; a reader may have a faster loop that reads the same bytes.
    virtual std::uint32_t findMessage(std::uint16_t segment, std::uint32_t offset, std::uint32_t count,
                                      FoundMessage& found, std::uint32_t& next) = 0;

protected:
    ~MemoryReader() = default;
};

}  // namespace quenlix
