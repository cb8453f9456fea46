#pragma once
// A memory reader over one window of physical addresses; addresses outside the window
// read as FF, as an empty bus does on a PC.
#include <cstdint>
#include <string>
#include <vector>

#include "search/memory_reader.hpp"

namespace quenlix {

// Physical addresses first to first + length - 1.
struct PhysicalRange {
    std::uint32_t first = 0;
    std::uint32_t length = 0;
    std::uint32_t last() const { return first + length - 1; }
};

// The addresses a walk of the segment reads: segment x 16 + 0 to FFFF.
constexpr PhysicalRange searchedRange(std::uint16_t segment) { return {std::uint32_t{segment} * 16u, 0x10000u}; }

// An address in upper-case hexadecimal ("F0000"); a range as "F0000-FFFFF".
std::string hexAddress(std::uint64_t address);
std::string hexRange(const PhysicalRange& range);

class WindowMemory final : public MemoryReader {
public:
    // A copy of the window's bytes.
    WindowMemory(std::uint32_t first, std::vector<std::uint8_t> bytes);
    // A read-only mapping of mappedLength bytes at mapping, of which the window starts
    // skip bytes in; unmapped when the reader goes.
    WindowMemory(std::uint32_t first, std::uint32_t length, void* mapping, std::size_t mappedLength, std::size_t skip);
    WindowMemory(const WindowMemory&) = delete;
    WindowMemory& operator=(const WindowMemory&) = delete;
    ~WindowMemory();

    std::uint8_t readByte(std::uint16_t segment, std::uint16_t offset) override;

private:
    std::uint32_t first_;
    std::uint32_t length_;
    std::vector<std::uint8_t> copy_;
    void* mapping_ = nullptr;
    std::size_t mappedLength_ = 0;
    const volatile std::uint8_t* bytes_;
};

}  // namespace quenlix
