#pragma once
// A 64 KB segment of bytes that records every read.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "search/extract_message.hpp"
#include "search/memory_reader.hpp"

namespace quenlix::support {

struct Read {
    std::uint16_t segment;
    std::uint16_t offset;
};

class FakeMemory : public MemoryReader {
public:
    // Every byte 0 (no run byte), so a walk finds nothing.
    FakeMemory() : bytes(65536, 0) {}

    // Places text at offset; the bytes after it are left as they are.
    void put(std::uint32_t offset, const std::string& text) {
        for (std::size_t i = 0; i < text.size(); ++i) bytes.at(offset + i) = static_cast<std::uint8_t>(text[i]);
    }

    std::uint8_t readByte(std::uint16_t segment, std::uint16_t offset) override {
        // A walk reads each offset once; far more means it never ends, so stop the test.
        if (reads.size() >= 4 * 65536) {
            std::fprintf(stderr, "fake memory: more reads than a walk makes\n");
            std::abort();
        }
        reads.push_back({segment, offset});
        return bytes[offset];
    }

    // The walk's reads through readByte and the default loops, as a reader without its own has them.
    std::uint32_t findMessage(std::uint16_t segment, std::uint32_t offset, std::uint32_t count, FoundMessage& found,
                              std::uint32_t& next) override {
        return findMessageOver(*this, segment, offset, count, found, next);
    }

    std::vector<std::uint8_t> bytes;
    std::vector<Read> reads;
};

// length run bytes that make a message: letters with a space in every fifth place.
inline std::string plainWords(std::size_t length) {
    std::string out;
    for (std::size_t i = 0; i < length; ++i) out += (i % 5 == 4) ? ' ' : static_cast<char>('a' + i % 26);
    return out;
}

}  // namespace quenlix::support
