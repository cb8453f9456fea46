/*
 * Measures the file, then reads its tail, in one else-if chain: the first failing step sets the
 * message and skips the rest, and every opened file reaches the one close.
 */
#include "bench/segment_memory.hpp"

#include <cerrno>
#include <cstdio>
#include <cstring>

namespace quenlix::bench {

const char* loadSegment(const char* path, bool exact, SegmentMemory& memory) {
    std::FILE* file = std::fopen(path, "rb");
    if (file == nullptr) return std::strerror(errno);
    const char* why = nullptr;
    long size = -1;
    if (std::fseek(file, 0, SEEK_END) != 0 || (size = std::ftell(file)) < 0) {
        why = std::strerror(errno);
    } else if (size < static_cast<long>(segmentBytes) || (exact && size != static_cast<long>(segmentBytes))) {
        why = exact ? "not a 64 KB file (65536 bytes)" : "shorter than 64 KB";
    } else if (std::fseek(file, size - static_cast<long>(segmentBytes), SEEK_SET) != 0) {
        why = std::strerror(errno);
    } else if (std::fread(memory.bytes, 1, segmentBytes, file) != segmentBytes) {
        // A short count without a stream error means the file ended early, as when it shrank after
        // being measured.
        why = std::ferror(file) != 0 ? std::strerror(errno) : "shorter than it said";
    }
    std::fclose(file);
    return why;
}

}  // namespace quenlix::bench
