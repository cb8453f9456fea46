#pragma once
// Memory image files: a raw dump of physical memory from address 0, or a BIOS ROM image
// whose last byte lies at physical FFFFF; from a file, a pipe or standard input.
#include <cstdint>
#include <functional>
#include <string>

#include "search/source_coverage.hpp"
#include "terminal/memory/opened_memory.hpp"

namespace quenlix {

// The path that names standard input.
inline constexpr const char* standardInputPath = "-";

// An image opened and checked, none of it read yet: reading is what may wait (for a
// FIFO's writer, or a slow pipe).
class ImageFile {
public:
    // Opens the image at path ("-": standard input) without waiting (a FIFO with no
    // writer yet opens at once), and checks that it exists and is neither a directory
    // nor a terminal, nor a ROM larger than largestRomImage.
    ImageFile(const std::string& path, SourceKind kind);
    ~ImageFile();
    ImageFile(const ImageFile&) = delete;
    ImageFile& operator=(const ImageFile&) = delete;

    // Why the image cannot be read; empty when the checks passed.
    const Report& problem() const { return problem_; }

    // Reads what a walk of segment needs of the image: of a ROM the last 64 KB, of a dump
    // the bytes up to the segment's end; the rest of the segment reads as FF. A ROM that
    // is a regular file is read from 64 KB before its end (its size from the system);
    // every other image from its start to its end, whatever size it reports (a pipe, a
    // /proc or /sys file). waiting, when given, is called once when the read has found
    // nothing for a moment and goes on waiting. The notice says what was searched when
    // the image does not hold exactly the segment (coverageNotice). Reports the problem
    // above, and an image that is unreadable, empty, a ROM larger than largestRomImage,
    // or one that covers none of the segment.
    OpenedMemory read(std::uint16_t segment, const std::function<void()>& waiting = {});

private:
    SourceKind kind_;
    std::string what_;  // the report's first part: which image cannot be read
    Report problem_;
    int fd_ = -1;
    bool owned_ = false;      // closed when the file goes (not standard input)
    std::uint64_t size_ = 0;  // a regular file's size, where it is its content; else 0
};

// An ImageFile's read, at once.
OpenedMemory openImage(const std::string& path, SourceKind kind, std::uint16_t segment);

}  // namespace quenlix
