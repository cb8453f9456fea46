#pragma once
// A 64 KB segment read from a file into the caller's bytes, for a SegmentCopy over them.
#include <cstdint>

#include "search/memory_reader.hpp"

namespace quenlix::bench {

// Fills bytes with the last 64 KB of the file at path, which must hold at least 64 KB
// (exactly 64 KB when exact). Opens it read-only. Returns nullptr on success, or why it
// failed.
const char* loadSegment(const char* path, bool exact, std::uint8_t (&bytes)[segmentSize]);

}  // namespace quenlix::bench
