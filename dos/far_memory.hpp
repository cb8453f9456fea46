#pragma once
// The searched memory on DOS: each byte read where it lies, segment:offset, through FS.
#include <cstdint>

#include "search/memory_reader.hpp"

namespace quenlix {

class FarMemory final : public MemoryReader {
public:
    std::uint8_t readByte(std::uint16_t segment, std::uint16_t offset) override {
        std::uint8_t value;
        // A load and nothing else: FS is ours, and the address is never written.
        asm volatile("movw %w1, %%fs\n\tmovb %%fs:(%2), %0"
                     : "=q"(value)
                     : "r"(segment), "r"(static_cast<std::uint32_t>(offset)));
        return value;
    }
};

}  // namespace quenlix
