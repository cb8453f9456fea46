#include "host/memory/image_memory.hpp"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace quenlix {

namespace {

// Closes a descriptor when it goes.
struct FileDescriptor {
    int fd;
    ~FileDescriptor() {
        if (fd >= 0) close(fd);
    }
};

}  // namespace

std::int64_t imageStart(ImageKind kind, std::int64_t size) { return kind == ImageKind::raw ? 0 : 0x100000 - size; }

OpenedMemory openImage(const std::string& path, ImageKind kind, PhysicalRange range) {
    const std::string what =
        std::string(kind == ImageKind::raw ? "cannot read memory image \"" : "cannot read ROM image \"") + path + "\"";
    auto problem = [&what](const std::string& why) { return OpenedMemory{nullptr, Report{what, why}}; };

    // Not blocking: a FIFO would wait for a writer for ever, before it could be refused.
    FileDescriptor file{open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY)};
    if (file.fd < 0) return problem(std::strerror(errno));
    struct stat status {};
    if (fstat(file.fd, &status) != 0) return problem(std::strerror(errno));
    if (S_ISDIR(status.st_mode)) return problem("it is a directory");
    if (!S_ISREG(status.st_mode)) return problem("it is not a regular file");
    if (status.st_size == 0) return problem("it is empty");

    const std::int64_t start = imageStart(kind, status.st_size);
    const std::int64_t end = start + status.st_size;  // one past the image's last address
    const std::int64_t from = start > range.first ? start : std::int64_t{range.first};
    const std::int64_t to = end < std::int64_t{range.last()} + 1 ? end : std::int64_t{range.last()} + 1;
    if (from >= to) {
        const PhysicalRange covered{static_cast<std::uint32_t>(start > 0 ? start : 0),
                                    static_cast<std::uint32_t>(end - (start > 0 ? start : 0))};
        return problem("it covers " + hexRange(covered) + ", none of the searched addresses " + hexRange(range));
    }

    std::vector<std::uint8_t> bytes(range.length, 0xFF);
    std::size_t done = 0;
    const auto wanted = static_cast<std::size_t>(to - from);
    while (done < wanted) {
        const ssize_t n = pread(file.fd, bytes.data() + (from - range.first) + done, wanted - done,
                                static_cast<off_t>(from - start + static_cast<std::int64_t>(done)));
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return problem(std::strerror(errno));
        if (n == 0) return problem("it became shorter while it was read");
        done += static_cast<std::size_t>(n);
    }
    return OpenedMemory{std::make_unique<WindowMemory>(range.first, std::move(bytes)), Report{}};
}

}  // namespace quenlix
