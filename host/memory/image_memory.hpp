#pragma once
// Memory image files: a raw dump of physical memory from address 0, or a BIOS ROM image
// whose last byte lies at physical FFFFF.
#include <string>

#include "host/memory/opened_memory.hpp"

namespace quenlix {

enum class ImageKind { raw, rom };

// Physical address of an image's first byte: 0 for a dump; for a ROM of size bytes,
// 100000 - size (below 0 for a ROM larger than 1 MB, whose start no address reaches).
std::int64_t imageStart(ImageKind kind, std::int64_t size);

// Reads the part of the file that range covers; the rest of range reads as FF. Reports
// a file that is missing, unreadable, a directory, not a regular file (refused without
// waiting on it, a FIFO too), empty, or that covers none of range.
OpenedMemory openImage(const std::string& path, ImageKind kind, PhysicalRange range);

}  // namespace quenlix
