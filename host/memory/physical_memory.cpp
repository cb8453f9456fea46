/*
 * Turns a range of physical addresses into a WindowMemory, or into a Report of why that failed.
 * openPhysicalMemory opens the device, tries a mapping first and falls back to readPhysicalRange
 * when mmap fails. The two refusal functions turn errno values into text, and each message ends by
 * pointing to the image file options.
 */
#include "host/memory/physical_memory.hpp"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <string>
#include <sys/mman.h>
#include <unistd.h>

namespace quenlix {

namespace {

constexpr std::uint32_t firstMegabyte = 0x100000;
const char* const instead = "; use --image FILE or --rom FILE instead";

std::string what() { return "cannot read this machine's memory"; }

// sysconf returns -1 on failure; 4096 then stands in, so the divisions by the page size never meet
// zero.
std::uint32_t pageSize() {
    const long size = sysconf(_SC_PAGESIZE);
    return size > 0 ? static_cast<std::uint32_t>(size) : 4096u;
}

}  // namespace

Report openRefusal(int error, const char* device, bool asRoot) {
    const std::string name = device;
    switch (error) {
        case ENOENT: return {what(), name + " does not exist on this system" + instead};
        case EACCES:
        case EPERM:
            // Root is refused by the kernel alone: telling root that it needs root helps nobody.
            if (asRoot)
                return {what(), "opening " + name +
                                    " is not permitted even to root: this kernel does not allow it (it is locked "
                                    "down, as under Secure Boot, or the process lacks a capability)" +
                                    instead};
            return {what(),
                    "opening " + name + " is not permitted (it needs root, and a kernel that allows it)" + instead};
        default: return {what(), "cannot open " + name + ": " + std::strerror(error) + instead};
    }
}

Report readRefusal(std::uint32_t address, int error, const char* device) {
    const std::string name = device;
    // A walk of segment FFFF covers FFFF0 to 10FFEF: its first 16 bytes lie below 1 MB, and a
    // refusal at 100000 gets this message.
    if ((error == EPERM || error == EACCES) && address >= firstMegabyte)
        return {what(), name + " refuses address " + hexAddress(address) +
                            " and above: Linux does not let programs read the memory above 1 MB" + instead};
    // Zero is no errno value here: it stands for a read that returned no bytes.
    if (error == 0) return {what(), name + " ends before address " + hexAddress(address) + instead};
    return {what(), name + " refuses address " + hexAddress(address) + ": " + std::strerror(error) + instead};
}

Report readPhysicalRange(int fd, PhysicalRange range, std::vector<std::uint8_t>& bytes, const char* device) {
    bytes.assign(range.length, 0xFF);
    const std::uint32_t page = pageSize();
    std::uint32_t done = 0;
    while (done < range.length) {
        // Page by page, so that a refusal names the first page refused.
        const std::uint32_t address = range.first + done;
        // Only up to the next page boundary: with 4096-byte pages, a range from C8010 reads FF0
        // bytes first, then whole pages from C9000. After a short read the next chunk again ends
        // at that same boundary.
        std::uint32_t chunk = page - address % page;
        if (chunk > range.length - done) chunk = range.length - done;
        const ssize_t n = pread(fd, bytes.data() + done, chunk, static_cast<off_t>(address));
        // A signal came before any byte was read; done has not moved, so the same chunk is tried
        // again.
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return readRefusal(address, errno, device);
        if (n == 0) return readRefusal(address, 0, device);
        done += static_cast<std::uint32_t>(n);
    }
    return {};
}

OpenedMemory openPhysicalMemory(PhysicalRange range, const char* device) {
    const int fd = open(device, O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        // Saved at once, as later calls may change errno.
        const int error = errno;
        return {nullptr, openRefusal(error, device, geteuid() == 0)};
    }

    // mmap takes only page-aligned file offsets, so the mapping starts at or below the range and
    // is rounded up to whole pages. For C8010 with length 10000 and 4096-byte pages, mapStart is
    // C8000, skip is 10 and mapLength is 11000 (all hexadecimal).
    const std::uint32_t page = pageSize();
    const std::uint32_t mapStart = range.first - range.first % page;
    const std::size_t skip = range.first - mapStart;
    const std::size_t mapLength = (skip + range.length + page - 1) / page * page;
    void* mapping = mmap(nullptr, mapLength, PROT_READ, MAP_SHARED, fd, static_cast<off_t>(mapStart));
    if (mapping != MAP_FAILED) {
        // A mapping outlives its descriptor; from here the WindowMemory owns it and unmaps it.
        close(fd);
        return {std::make_unique<WindowMemory>(range.first, range.length, mapping, mapLength, skip), Report{}};
    }

    std::vector<std::uint8_t> bytes;
    Report problem = readPhysicalRange(fd, range, bytes, device);
    close(fd);
    if (problem.failed()) return {nullptr, problem};
    return {std::make_unique<WindowMemory>(range.first, std::move(bytes)), Report{}};
}

}  // namespace quenlix
