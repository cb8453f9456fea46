#pragma once
// Where the bytes of a memory source (a dump or a ROM image) lie in physical memory, which
// of them a segment's walk reads, and the one line that says so when the source does not
// hold exactly the segment. Every target that takes a source of its own uses it, so all
// place a file alike and say the same of it.
#include <cstddef>
#include <cstdint>

namespace quenlix {

// How a source's bytes are placed in physical memory.
enum class SourceKind : std::uint8_t {
    memoryImage,  // a raw dump: its byte n at physical address n
    romImage,     // a BIOS ROM: its last byte at physical FFFFF, as a PC maps its system ROM
};

// The largest source size the arithmetic below takes; larger sizes count as this one.
inline constexpr std::uint64_t largestSourceSize = std::uint64_t{1} << 48;

// The largest ROM image a program takes, since no ROM is larger: a larger one is refused
// with romTooLarge as the reason, and one of unknown size is read no further.
inline constexpr std::uint64_t largestRomImage = std::uint64_t{256} << 20;
inline constexpr char romTooLarge[] = "it is larger than 256 MB, more than any ROM";

// What a report of a source that cannot be used says first, before the source's name and
// the reason: "cannot read ROM image".
constexpr const char* cannotReadSource(SourceKind kind) {
    return kind == SourceKind::romImage ? "cannot read ROM image" : "cannot read memory image";
}
// The reason a source that holds no byte is refused.
inline constexpr char sourceIsEmpty[] = "it is empty";

// The part of a segment's 64 KB that a source covers.
struct SourceCoverage {
    std::uint32_t searchedFirst = 0;  // physical address of the segment's offset 0
    std::uint32_t coveredFirst = 0;   // physical address of the first covered byte
    std::uint32_t coveredLength = 0;  // bytes covered, 0 (none) to 65536 (the whole segment)
    std::uint64_t sourceOffset = 0;   // where in the source the byte at coveredFirst lies
};

// The coverage of segment (its addresses segment x 16 to segment x 16 + FFFF) by a source
// of kind that holds size bytes. The covered bytes are one run: source bytes sourceOffset
// to sourceOffset + coveredLength - 1 at coveredFirst on; every other address of the
// segment reads as FF. (A ROM larger than 1 MB starts below address 0: its first bytes
// lie at no address.)
SourceCoverage sourceCoverage(SourceKind kind, std::uint64_t size, std::uint16_t segment);

// Room for the longest notice, its terminating zero included.
inline constexpr std::size_t coverageNoticeSize = 256;

// Writes into notice, as one line of printable ASCII with no line end and a terminating
// zero, what a walk of segment reads of a source of kind and size when that is not
// simply the whole source: the segment only partly covered ("the ROM image (32 KB)
// covers only 32768 of the 65536 bytes searched, F8000-FFFFF of F0000-FFFFF, where a PC
// maps its ROM; the rest read as FF"), or a ROM larger than the segment ("searched only
// the last 64 KB of the ROM image (16 MB), where a PC maps its ROM at F0000-FFFFF").
// A dump that covers the whole segment needs no word: its bytes lie at their own
// addresses. Returns the notice's length; 0, with notice empty, when there is nothing to
// say, and also when the source covers none of the segment, which the caller reports as
// the error it is.
std::size_t coverageNotice(SourceKind kind, std::uint64_t size, std::uint16_t segment,
                           char (&notice)[coverageNoticeSize]);

}  // namespace quenlix
