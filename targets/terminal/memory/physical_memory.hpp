#pragma once
// This machine's physical memory through /dev/mem, opened and mapped read-only.
#include <cstdint>
#include <vector>

#include "terminal/memory/opened_memory.hpp"

namespace quenlix {

inline constexpr const char* physicalMemoryDevice = "/dev/mem";

// Copies range (a segment's searchedRange) out of device while it opens it: from a
// read-only mapping (page-aligned), or, where the mapping is refused or faults while it
// is copied (a regular file in the device's place that ends inside range, or is cut short
// meanwhile), with plain reads.
// The reader it returns holds the copy and nothing of the device, so no read of it can
// fault; or the report says where the range cannot be read and what to use instead.
// Refuses, without waiting on it, a device that is neither a character device nor a
// regular file (a FIFO, a socket).
OpenedMemory openPhysicalMemory(PhysicalRange range, const char* device = physicalMemoryDevice);

// Copies range into bytes from a read-only mapping of the open device, unmapped before
// it returns; false where the mapping is refused or a read of it faults (SIGBUS), which
// is caught: bytes then holds nothing to use.
bool copyMappedRange(int fd, PhysicalRange range, std::vector<std::uint8_t>& bytes);

// Reads range from the open device one page at a time into bytes; on a refusal,
// returns the report naming the first address refused.
Report readPhysicalRange(int fd, PhysicalRange range, std::vector<std::uint8_t>& bytes, const char* device);

// The report for a device that could not be opened (error is errno; asRoot: the program
// runs as root, so a refusal is the kernel's), and for one that refused a read at address
// (error 0: it ended there).
Report openRefusal(int error, const char* device, bool asRoot);
Report readRefusal(std::uint32_t address, int error, const char* device);

}  // namespace quenlix
