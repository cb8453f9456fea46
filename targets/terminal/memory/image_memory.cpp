#include "terminal/memory/image_memory.hpp"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <functional>
#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>
#ifdef __linux__
#include <linux/magic.h>
#include <sys/vfs.h>
#endif

namespace quenlix {

namespace {

// How long a read waits for a source that has nothing yet before it says so: a pipe
// whose writer is merely busy for a moment is no wait to speak of.
constexpr int waitBeforeSayingMs = 200;

// Reads a source from its descriptor, waiting in poll while nothing has come yet: the
// descriptor may be non-blocking, and a FIFO that no writer has opened yet reads as
// ended until one has, where poll waits for it.
struct SourceReader {
    int fd;
    const std::function<void()>& waiting;  // called once, when a read has to wait
    bool said = false;

    // Reads up to count bytes into to. Returns the bytes read, 0 at the end, or -1 with
    // errno set.
    ssize_t readSome(std::uint8_t* to, std::size_t count) {
        for (;;) {
            pollfd ready{fd, POLLIN, 0};
            const int readyCount = poll(&ready, 1, waiting && !said ? waitBeforeSayingMs : -1);
            if (readyCount < 0) {
                if (errno == EINTR) continue;
                return -1;
            }
            if (readyCount == 0) {
                said = true;
                waiting();
                continue;
            }
            const ssize_t n = read(fd, to, count);
            if (n >= 0) return n;
            if (errno != EINTR && errno != EAGAIN) return -1;
        }
    }
};

// The image read to its end: its size, and the bytes the walk reads of it.
struct ReadImage {
    std::uint64_t size = 0;
    std::vector<std::uint8_t> kept;  // the ROM's last 64 KB as a ring (size % 64 KB is next), or the segment
    int error = 0;                   // errno of a failed read
    bool tooLarge = false;           // a ROM past largestRomImage
};

// Reads a ROM to its end, keeping its last 64 KB (the most of a ROM that a segment can
// cover), or up to just past largestRomImage: /dev/zero must end.
ReadImage readRom(SourceReader& source) {
    ReadImage image;
    image.kept.resize(segmentSize);
    for (;;) {
        const std::size_t at = image.size % segmentSize;
        const ssize_t n = source.readSome(image.kept.data() + at, segmentSize - at);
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

// Reads the last 64 KB of a ROM that is a regular file of size bytes from offset start
// (where its descriptor stands) on, into the ring readRom keeps; false, with nothing to
// use, when the file does not hold what its size says (cut short, or grown since), for
// readRom to read it to its end instead.
bool readRomEnd(int fd, std::uint64_t start, std::uint64_t size, ReadImage& image) {
    image.kept.resize(segmentSize);
    image.size = size - start;
    std::uint64_t done = 0;
    while (done < segmentSize) {
        const std::uint64_t offset = size - segmentSize + done;
        const std::size_t at = (offset - start) % segmentSize;
        const std::size_t count =
            static_cast<std::size_t>(segmentSize - at < segmentSize - done ? segmentSize - at : segmentSize - done);
        const ssize_t n = pread(fd, image.kept.data() + at, count, static_cast<off_t>(offset));
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        done += static_cast<std::uint64_t>(n);
    }
    std::uint8_t past = 0;
    ssize_t n;
    while ((n = pread(fd, &past, 1, static_cast<off_t>(size))) < 0 && errno == EINTR) {
    }
    return n == 0;
}

// Whether a regular file's size is its content: not so on /proc (0 bytes) and /sys
// (4096 bytes), whatever their files hold.
bool sizeIsContent(int fd, const struct stat& status) {
    if (!S_ISREG(status.st_mode) || status.st_size <= 0) return false;
#ifdef __linux__
    struct statfs system {};
    if (fstatfs(fd, &system) != 0) return false;
    if (system.f_type == PROC_SUPER_MAGIC || system.f_type == SYSFS_MAGIC) return false;
#endif
    return true;
}

// Reads a dump from its start up to the segment's end, or to its own end before that,
// keeping the segment's bytes; the rest of the segment is left FF.
ReadImage readDump(SourceReader& source, std::uint32_t searchedFirst) {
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
        const ssize_t n = source.readSome(to, static_cast<std::size_t>(count));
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

ImageFile::ImageFile(const std::string& path, SourceKind kind) : kind_(kind) {
    const bool standardInput = path == standardInputPath;
    what_ = std::string(cannotReadSource(kind)) + (standardInput ? " from standard input" : " \"" + path + "\"");
    // Not blocking: a FIFO would wait for a writer for ever before the open returned.
    fd_ = standardInput ? STDIN_FILENO : open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
    owned_ = !standardInput;
    if (fd_ < 0) {
        problem_ = {what_, std::strerror(errno)};
        return;
    }
    struct stat status {};
    if (fstat(fd_, &status) != 0) {
        problem_ = {what_, std::strerror(errno)};
    } else if (S_ISDIR(status.st_mode)) {
        problem_ = {what_, "it is a directory"};
    } else if (isatty(fd_)) {
        problem_ = {what_, standardInput ? "it is a terminal; give the image with < FILE or through a pipe"
                                         : "it is a terminal"};
    } else if (kind == SourceKind::romImage && S_ISREG(status.st_mode) &&
               static_cast<std::uint64_t>(status.st_size) > largestRomImage) {
        problem_ = {what_, romTooLarge};
    } else if (sizeIsContent(fd_, status)) {
        size_ = static_cast<std::uint64_t>(status.st_size);
    }
}

ImageFile::~ImageFile() {
    if (owned_ && fd_ >= 0) close(fd_);
}

OpenedMemory ImageFile::read(std::uint16_t segment, const std::function<void()>& waiting) {
    auto problem = [this](const std::string& why) { return OpenedMemory{nullptr, Report{what_, why}, {}, {}}; };
    if (problem_.failed()) return OpenedMemory{nullptr, problem_, {}, {}};

    SourceReader source{fd_, waiting};
    ReadImage image;
    const off_t start = size_ > 0 ? lseek(fd_, 0, SEEK_CUR) : -1;
    const bool endRead = kind_ == SourceKind::romImage && start >= 0 &&
                         size_ > static_cast<std::uint64_t>(start) + segmentSize &&
                         readRomEnd(fd_, static_cast<std::uint64_t>(start), size_, image);
    if (!endRead)
        image = kind_ == SourceKind::romImage ? readRom(source) : readDump(source, searchedRange(segment).first);
    if (image.error != 0) return problem(std::strerror(image.error));
    if (image.tooLarge) return problem(romTooLarge);
    if (image.size == 0) return problem(sourceIsEmpty);

    const SourceCoverage coverage = sourceCoverage(kind_, image.size, segment);
    if (coverage.coveredLength == 0) {
        // Only a dump can miss the segment: a ROM always reaches FFFFF, in both segments.
        return problem("it covers " + hexRange({0, static_cast<std::uint32_t>(image.size)}) +
                       ", none of the searched addresses " + hexRange(searchedRange(segment)));
    }

    std::vector<std::uint8_t> bytes;
    if (kind_ == SourceKind::romImage) {
        bytes.assign(segmentSize, 0xFF);
        for (std::uint32_t i = 0; i < coverage.coveredLength; ++i)
            bytes[coverage.coveredFirst - coverage.searchedFirst + i] =
                image.kept[(coverage.sourceOffset + i) % segmentSize];
    } else {
        bytes = std::move(image.kept);
    }

    char notice[coverageNoticeSize];
    coverageNotice(kind_, image.size, segment, notice);
    return segmentRead(std::move(bytes), notice);
}

OpenedMemory openImage(const std::string& path, SourceKind kind, std::uint16_t segment) {
    ImageFile file(path, kind);
    return file.read(segment);
}

}  // namespace quenlix
