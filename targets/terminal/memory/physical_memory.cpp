#include "terminal/memory/physical_memory.hpp"

#include <atomic>
#include <cerrno>
#include <csetjmp>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <string>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

namespace quenlix {

namespace {

constexpr std::uint32_t firstMegabyte = 0x100000;
const char* const instead = "; use --image FILE or --rom FILE instead";

std::string what() { return "cannot read this machine's memory"; }

// What a file that is not the memory device is, for the report that refuses it.
const char* fileKind(mode_t mode) {
    if (S_ISFIFO(mode)) return "a FIFO";
    if (S_ISSOCK(mode)) return "a socket";
    if (S_ISDIR(mode)) return "a directory";
    if (S_ISBLK(mode)) return "a block device";
    return "not a device";
}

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
    if ((error == EPERM || error == EACCES) && address >= firstMegabyte)
        return {what(), name + " refuses address " + hexAddress(address) +
                            " and above: Linux does not let programs read the memory above 1 MB" + instead};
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
        std::uint32_t chunk = page - address % page;
        if (chunk > range.length - done) chunk = range.length - done;
        const ssize_t n = pread(fd, bytes.data() + done, chunk, static_cast<off_t>(address));
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return readRefusal(address, errno, device);
        if (n == 0) return readRefusal(address, 0, device);
        done += static_cast<std::uint32_t>(n);
    }
    return {};
}

Report notTheMemoryDevice(const char* device, const char* kind) {
    return {what(), std::string(device) + " is not the memory device (it is " + kind + ")" + instead};
}

OpenedMemory openPhysicalMemory(PhysicalRange range, const char* device) {
    // Not blocking: a FIFO put in the device's place would wait for a writer for ever.
    const int fd = open(device, O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
    if (fd < 0) {
        const int error = errno;
        return {nullptr, openRefusal(error, device, geteuid() == 0), {}, {}};
    }
    struct stat status {};
    if (fstat(fd, &status) != 0) {
        const int error = errno;
        close(fd);
        return {nullptr, openRefusal(error, device, geteuid() == 0), {}, {}};
    }
    // The memory device, or a regular file that stands in for it.
    if (!S_ISCHR(status.st_mode) && !S_ISREG(status.st_mode)) {
        close(fd);
        return {nullptr, notTheMemoryDevice(device, fileKind(status.st_mode)), {}, {}};
    }
    // A mapping past the end of a file faults when read: a file too short is read
    // instead, which says where it ends. The device itself refuses a range it lacks.
    const bool mappable = S_ISCHR(status.st_mode) || status.st_size >= std::int64_t{range.first} + range.length;
    std::vector<std::uint8_t> bytes;
    Report problem;
    if (!mappable || !copyMappedRange(fd, range, bytes)) problem = readPhysicalRange(fd, range, bytes, device);
    close(fd);
    if (problem.failed()) return {nullptr, problem, {}, {}};
    return segmentRead(std::move(bytes));
}

namespace {

// Where a fault in the copy of a mapping jumps to; null while no copy is made. Atomic, as
// a signal handler may read nothing else: a plain pointer's store before the copy is dead
// code to the optimiser, and the handler would jump through null.
std::atomic<sigjmp_buf*> copyFault{nullptr};
static_assert(std::atomic<sigjmp_buf*>::is_always_lock_free);

void onCopyFault(int) {
    sigjmp_buf* const landing = copyFault.load();
    if (landing != nullptr) siglongjmp(*landing, 1);
    // Not a fault of the copy: the faulting read, made again, ends the program as it would have.
    std::signal(SIGBUS, SIG_DFL);
}

// Copies count bytes from a mapping; false where a read of it faulted.
bool copyOut(const volatile std::uint8_t* from, std::uint8_t* to, std::size_t count) {
    struct sigaction fault {};
    fault.sa_handler = onCopyFault;
    sigemptyset(&fault.sa_mask);
    struct sigaction previous {};
    sigaction(SIGBUS, &fault, &previous);
    sigjmp_buf landing;
    volatile bool copied = false;
    if (sigsetjmp(landing, 1) == 0) {
        copyFault.store(&landing);
        for (std::size_t i = 0; i < count; ++i) to[i] = from[i];
        copied = true;
    }
    copyFault.store(nullptr);
    sigaction(SIGBUS, &previous, nullptr);
    return copied;
}

}  // namespace

bool copyMappedRange(int fd, PhysicalRange range, std::vector<std::uint8_t>& bytes) {
    const std::uint32_t page = pageSize();
    const std::uint32_t mapStart = range.first - range.first % page;
    const std::size_t skip = range.first - mapStart;
    const std::size_t mapLength = (skip + range.length + page - 1) / page * page;
    void* mapping = mmap(nullptr, mapLength, PROT_READ, MAP_SHARED, fd, static_cast<off_t>(mapStart));
    if (mapping == MAP_FAILED) return false;
    bytes.assign(range.length, 0xFF);
    const bool copied = copyOut(static_cast<const volatile std::uint8_t*>(mapping) + skip, bytes.data(), range.length);
    munmap(mapping, mapLength);
    return copied;
}

}  // namespace quenlix
