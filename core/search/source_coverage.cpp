#include "search/source_coverage.hpp"

#include "search/memory_reader.hpp"

namespace quenlix {

namespace {

constexpr std::int64_t romEnd = 0x100000;  // one past a ROM's last byte, FFFFF

// A line built into a fixed buffer; what does not fit is dropped, the zero always kept.
class Line {
public:
    explicit Line(char (&buffer)[coverageNoticeSize]) : buffer_(buffer) { buffer_[0] = 0; }

    Line& text(const char* s) {
        while (*s != 0) put(*s++);
        return *this;
    }
    Line& decimal(std::uint64_t n) {
        char digits[20];
        int count = 0;
        do {
            digits[count++] = static_cast<char>('0' + n % 10);
            n /= 10;
        } while (n != 0);
        while (count > 0) put(digits[--count]);
        return *this;
    }
    Line& hex(std::uint64_t n) {
        int shift = 60;
        while (shift > 0 && (n >> shift) == 0) shift -= 4;
        for (; shift >= 0; shift -= 4) put("0123456789ABCDEF"[(n >> shift) & 0xF]);
        return *this;
    }
    Line& range(std::uint64_t first, std::uint64_t length) { return hex(first).text("-").hex(first + length - 1); }
    // A size in the largest unit it reaches: "1 byte", "40 bytes", "32 KB", "38.5 KB",
    // "16 MB"; one decimal where the figure is not whole, rounded down, so that a size just
    // over a whole one ("64.0 KB") never reads as that whole one, nor a size as larger
    // than it is.
    Line& size(std::uint64_t n) {
        if (n < 0x400) return decimal(n).text(n == 1 ? " byte" : " bytes");
        const std::uint64_t unit = n < 0x100000 ? 0x400 : 0x100000;
        decimal(n / unit);
        if (n % unit != 0) text(".").decimal(n % unit * 10 / unit);
        return text(unit == 0x400 ? " KB" : " MB");
    }
    std::size_t length() const { return used_; }

private:
    void put(char c) {
        if (used_ + 1 >= coverageNoticeSize) return;
        buffer_[used_++] = c;
        buffer_[used_] = 0;
    }

    char (&buffer_)[coverageNoticeSize];
    std::size_t used_ = 0;
};

const char* kindName(SourceKind kind) { return kind == SourceKind::romImage ? "ROM image" : "memory image"; }

// The part of the source that was searched, after "its " or "the ": "last 64 KB", "first
// 16 bytes", "bytes 10000-1FFFF" (offsets in the source).
void appendPart(Line& line, const SourceCoverage& c, std::uint64_t size, bool definite) {
    const bool tail = c.sourceOffset + c.coveredLength == size;
    if (tail || c.sourceOffset == 0) {
        line.text(definite ? "the " : "its ").text(tail ? "last " : "first ");
        if (c.coveredLength == 1)
            line.text("byte");
        else
            line.size(c.coveredLength);
    } else {
        line.text(definite ? "bytes " : "its bytes ").range(c.sourceOffset, c.coveredLength);
    }
}

// The physical address of a source's first byte (size at most largestSourceSize): 0 for
// a dump; for a ROM, 100000 - size, below 0 for one larger than 1 MB.
std::int64_t sourceStart(SourceKind kind, std::uint64_t size) {
    return kind == SourceKind::memoryImage ? 0 : romEnd - static_cast<std::int64_t>(size);
}

}  // namespace

SourceCoverage sourceCoverage(SourceKind kind, std::uint64_t size, std::uint16_t segment) {
    if (size > largestSourceSize) size = largestSourceSize;
    SourceCoverage c;
    c.searchedFirst = std::uint32_t{segment} * 16u;
    c.coveredFirst = c.searchedFirst;
    const std::int64_t start = sourceStart(kind, size);
    const std::int64_t end = start + static_cast<std::int64_t>(size);
    const std::int64_t first = start > c.searchedFirst ? start : std::int64_t{c.searchedFirst};
    const std::int64_t last = std::int64_t{c.searchedFirst} + segmentSize;  // one past the segment
    const std::int64_t past = end < last ? end : last;
    if (first >= past) return c;
    c.coveredFirst = static_cast<std::uint32_t>(first);
    c.coveredLength = static_cast<std::uint32_t>(past - first);
    c.sourceOffset = static_cast<std::uint64_t>(first - start);
    return c;
}

std::size_t coverageNotice(SourceKind kind, std::uint64_t size, std::uint16_t segment,
                           char (&notice)[coverageNoticeSize]) {
    if (size > largestSourceSize) size = largestSourceSize;
    Line line(notice);
    const SourceCoverage c = sourceCoverage(kind, size, segment);
    const bool rom = kind == SourceKind::romImage;
    if (c.coveredLength == 0) return 0;
    if (c.coveredLength == segmentSize) {
        if (!rom || size == segmentSize) return 0;
        line.text("searched only ");
        appendPart(line, c, size, true);
        line.text(" of the ROM image (").size(size).text("), where a PC maps its ROM at ");
        line.range(c.searchedFirst, segmentSize);
        return line.length();
    }
    line.text("the ").text(kindName(kind)).text(" (").size(size).text(") covers only ");
    line.decimal(c.coveredLength).text(" of the ").decimal(segmentSize).text(" bytes searched, ");
    line.range(c.coveredFirst, c.coveredLength).text(" of ").range(c.searchedFirst, segmentSize);
    if (c.coveredLength < size) {
        line.text(", with ");
        appendPart(line, c, size, false);
    }
    if (rom) line.text(", where a PC maps its ROM");
    line.text("; the rest read as FF");
    return line.length();
}

}  // namespace quenlix
