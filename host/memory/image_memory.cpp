#include "host/memory/image_memory.hpp"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace quenlix {

namespace {

// A descriptor, closed when it goes unless it is standard input's.
struct Source {
    int fd;
    bool owned;
    ~Source() {
        if (owned && fd >= 0) close(fd);
    }
};

// Reads up to count bytes into to, waiting in poll while nothing has come yet: the
// descriptor may be non-blocking, and a FIFO that no writer has opened yet reads as
// ended until one has, where poll waits for it. Returns the bytes read, 0 at the end,
// or -1 with errno set.
ssize_t readSome(int fd, std::uint8_t* to, std::size_t count) {
    for (;;) {
        pollfd ready{fd, POLLIN, 0};
        if (poll(&ready, 1, -1) < 0) {
            if (errno == EINTR) continue;
            return -1;
        }
        const ssize_t n = read(fd, to, count);
        if (n >= 0) return n;
        if (errno != EINTR && errno != EAGAIN) return -1;
    }
}

// The image read to its end: its size, and the bytes the walk reads of it.
struct ReadImage {
    std::uint64_t size = 0;
    std::vector<std::uint8_t> kept;  // the ROM's last 64 KB as a ring (size % 64 KB is next), or the segment
    int error = 0;                   // errno of a failed read
    bool tooLarge = false;           // a ROM past largestRomImage
};

// Reads a ROM to its end, keeping its last 64 KB (the most of a ROM that a segment can
// cover), or up to just past largestRomImage: /dev/zero must end.
ReadImage readRom(int fd) {
    ReadImage image;
    image.kept.resize(segmentSize);
    for (;;) {
        const std::size_t at = image.size % segmentSize;
        const ssize_t n = readSome(fd, image.kept.data() + at, segmentSize - at);
        if (n < 0) {
            image.error = errno;
            return image;
        }
        if (n == 0) return image;
        image.size += static_cast<std::uint64_t>(n);
        if (image.size > largestRomImage) {
            image.tooLarge = true;
            return image;
        }
    }
}

// Reads a dump from its start up to the segment's end, or to its own end before that,
// keeping the segment's bytes; the rest of the segment is left FF.
ReadImage readDump(int fd, std::uint32_t searchedFirst) {
    ReadImage image;
    image.kept.assign(segmentSize, 0xFF);
    std::vector<std::uint8_t> skipped(segmentSize);
    const std::uint64_t end = std::uint64_t{searchedFirst} + segmentSize;
    while (image.size < end) {
        std::uint8_t* to = skipped.data();
        std::uint64_t count = std::uint64_t{searchedFirst} - image.size;
        if (image.size >= searchedFirst) {
            to = image.kept.data() + (image.size - searchedFirst);
            count = end - image.size;
        }
        if (count > segmentSize) count = segmentSize;
        const ssize_t n = readSome(fd, to, static_cast<std::size_t>(count));
        if (n < 0) {
            image.error = errno;
            return image;
        }
        if (n == 0) return image;
        image.size += static_cast<std::uint64_t>(n);
    }
    return image;
}

}  // namespace

OpenedMemory openImage(const std::string& path, SourceKind kind, std::uint16_t segment) {
    const bool standardInput = path == standardInputPath;
    const std::string what =
        std::string(kind == SourceKind::memoryImage ? "cannot read memory image" : "cannot read ROM image") +
        (standardInput ? " from standard input" : " \"" + path + "\"");
    auto problem = [&what](const std::string& why) { return OpenedMemory{nullptr, Report{what, why}, {}}; };

    // Not blocking: a FIFO would wait for a writer for ever before the open returned.
    Source source{standardInput ? STDIN_FILENO : open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY),
                  !standardInput};
    if (source.fd < 0) return problem(std::strerror(errno));
    struct stat status {};
    if (fstat(source.fd, &status) != 0) return problem(std::strerror(errno));
    if (S_ISDIR(status.st_mode)) return problem("it is a directory");
    if (isatty(source.fd)) {
        return problem(standardInput ? "it is a terminal; give the image with < FILE or through a pipe"
                                     : "it is a terminal");
    }
    if (kind == SourceKind::romImage && S_ISREG(status.st_mode) &&
        static_cast<std::uint64_t>(status.st_size) > largestRomImage)
        return problem(romTooLarge);

    ReadImage image =
        kind == SourceKind::romImage ? readRom(source.fd) : readDump(source.fd, searchedRange(segment).first);
    if (image.error != 0) return problem(std::strerror(image.error));
    if (image.tooLarge) return problem(romTooLarge);
    if (image.size == 0) return problem("it is empty");

    const SourceCoverage coverage = sourceCoverage(kind, image.size, segment);
    if (coverage.coveredLength == 0) {
        // Only a dump can miss the segment: a ROM always reaches FFFFF, in both segments.
        return problem("it covers " + hexRange({0, static_cast<std::uint32_t>(image.size)}) +
                       ", none of the searched addresses " + hexRange(searchedRange(segment)));
    }

    std::vector<std::uint8_t> bytes;
    if (kind == SourceKind::romImage) {
        bytes.assign(segmentSize, 0xFF);
        for (std::uint32_t i = 0; i < coverage.coveredLength; ++i)
            bytes[coverage.coveredFirst - coverage.searchedFirst + i] =
                image.kept[(coverage.sourceOffset + i) % segmentSize];
    } else {
        bytes = std::move(image.kept);
    }

    char notice[coverageNoticeSize];
    coverageNotice(kind, image.size, segment, notice);
    return OpenedMemory{std::make_unique<WindowMemory>(coverage.searchedFirst, std::move(bytes)), Report{}, notice};
}

}  // namespace quenlix
