#pragma once
// Memory image files: a raw dump of physical memory from address 0, or a BIOS ROM image
// whose last byte lies at physical FFFFF; from a file, a pipe or standard input.
#include <cstdint>
#include <string>

#include "host/memory/opened_memory.hpp"
#include "search/source_coverage.hpp"

namespace quenlix {

// The path that names standard input.
inline constexpr const char* standardInputPath = "-";

// Reads what a walk of segment needs of the image at path ("-": standard input), from
// its start to its end whatever size it reports (a pipe, a /proc or /sys file): of a ROM
// the last 64 KB, of a dump the bytes up to the segment's end; the rest of the segment
// reads as FF. Nothing is opened waiting (a FIFO with no writer yet is waited for by
// poll, once open). The notice says what was searched when the image does not hold
// exactly the segment (coverageNotice). Reports an image that is missing, unreadable, a
// directory, a terminal, empty, a ROM larger than largestRomImage, or one that covers
// none of the segment.
OpenedMemory openImage(const std::string& path, SourceKind kind, std::uint16_t segment);

}  // namespace quenlix
