/*
 * Copies a file's tail into the caller's array through one chain of checks, where the first
 * failure gives the reason.
 */
#include "bench/segment_memory.hpp"

#include <cerrno>
#include <cstdio>
#include <cstring>

namespace quenlix::bench {

const char* loadSegment(const char* path, bool exact, std::uint8_t (&bytes)[segmentSize]) {
    std::FILE* file = std::fopen(path, "rb");
    if (file == nullptr) return std::strerror(errno);
    const char* why = nullptr;
    long size = -1;
    // With exact false, a file of 70000 bytes is read from offset 4464.
    if (std::fseek(file, 0, SEEK_END) != 0 || (size = std::ftell(file)) < 0) {
        why = std::strerror(errno);
    } else if (size < static_cast<long>(segmentSize) || (exact && size != static_cast<long>(segmentSize))) {
        why = exact ? "not a 64 KB file (65536 bytes)" : "shorter than 64 KB";
    } else if (std::fseek(file, size - static_cast<long>(segmentSize), SEEK_SET) != 0) {
        why = std::strerror(errno);
    } else if (std::fread(bytes, 1, segmentSize, file) != segmentSize) {
        // A short count without a stream error means the file ended early.
        why = std::ferror(file) != 0 ? std::strerror(errno) : "shorter than it said";
    }
    // The reason is taken from errno before closing can change it.
    std::fclose(file);
    return why;
}

}  // namespace quenlix::bench
