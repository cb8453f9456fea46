#pragma once
// This machine's physical memory through /dev/mem, opened and mapped read-only.
#include <cstdint>
#include <vector>

#include "host/memory/opened_memory.hpp"

namespace quenlix {

inline constexpr const char* physicalMemoryDevice = "/dev/mem";

// Maps range read-only from device (page-aligned); where the mapping is refused, or
// device is a regular file that ends inside range, reads the whole range with plain
// reads. Either way the whole range has been found readable before it returns, or the
// report says where it is not and what to use instead. Refuses, without waiting on it,
// a device that is neither a character device nor a regular file (a FIFO, a socket).
OpenedMemory openPhysicalMemory(PhysicalRange range, const char* device = physicalMemoryDevice);

// Maps range read-only from the open device; null where the mapping is refused.
std::unique_ptr<WindowMemory> mapPhysicalRange(int fd, PhysicalRange range);

// Reads range from the open device one page at a time into bytes; on a refusal,
// returns the report naming the first address refused.
Report readPhysicalRange(int fd, PhysicalRange range, std::vector<std::uint8_t>& bytes, const char* device);

// The report for a device that could not be opened (error is errno; asRoot: the program
// runs as root, so a refusal is the kernel's), and for one that refused a read at address
// (error 0: it ended there).
Report openRefusal(int error, const char* device, bool asRoot);
Report readRefusal(std::uint32_t address, int error, const char* device);

}  // namespace quenlix
