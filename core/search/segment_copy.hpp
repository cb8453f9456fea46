#pragma once
// The searched segment as a copy in the program's own memory, for every target that reads
// its source into one (the terminal, the page, the benchmarks and the tests).
#include <cstdint>

#include "search/extract_message.hpp"
#include "search/memory_reader.hpp"

namespace quenlix {

class SegmentCopy final : public MemoryReader {
public:
    // Reads the segmentSize bytes at bytes, which the caller owns and keeps while this
    // reader lives; nothing outside the program changes them, so no read can fault.
    explicit SegmentCopy(const std::uint8_t* bytes) : bytes_(bytes) {}

    // The byte at offset of the copy, whatever the segment: a walk reads one segment.
    std::uint8_t readByte(std::uint16_t, std::uint16_t offset) override { return bytes_[offset]; }

    // The loops below read the same bytes in the same order as the defaults, straight from
    // the copy.
    std::uint32_t skipOutside(std::uint16_t, std::uint32_t offset, std::uint32_t count, std::uint8_t low,
                              std::uint8_t high, std::uint8_t& found) override {
        const std::uint8_t* const from = bytes_ + offset;
        for (std::uint32_t n = 0; n < count; ++n) {
            if (from[n] >= low && from[n] <= high) {
                found = from[n];
                return n;
            }
        }
        return count;
    }

    std::uint32_t copyRun(std::uint16_t, std::uint32_t offset, std::uint32_t count, const std::uint8_t (&classes)[256],
                          char* out, std::uint8_t& seen) override {
        const std::uint8_t* const from = bytes_ + offset;
        std::uint8_t kinds = seen;
        for (std::uint32_t n = 0; n < count; ++n) {
            const std::uint8_t c = from[n];
            out[n] = static_cast<char>(c);
            kinds |= classes[c];
            if ((classes[c] & endsRun) != 0) {
                seen = kinds;
                return n;
            }
        }
        seen = kinds;
        return count;
    }

    std::uint32_t findMessage(std::uint16_t segment, std::uint32_t offset, std::uint32_t count, FoundMessage& found,
                              std::uint32_t& next) override {
        return findMessageOver(*this, segment, offset, count, found, next);
    }

private:
    const std::uint8_t* bytes_;
};

}  // namespace quenlix
