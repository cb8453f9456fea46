#include "web/web_program.hpp"

#include <cstdint>
#include <cstdio>
#include <emscripten.h>

#include "console/console.hpp"
#include "console/web/canvas_device.hpp"
#include "search/search_program.hpp"
#include "search/walk.hpp"

namespace quenlix {

namespace {

// No ROM is larger; a bigger file is not a ROM image.
constexpr double maxRomBytes = 256.0 * 1024 * 1024;

// The searched segment: what the file covers of it, FF where it covers nothing.
std::uint8_t segmentBytes[segmentSize];

class SegmentBytes final : public MemoryReader {
public:
    std::uint8_t readByte(std::uint16_t, std::uint16_t offset) override { return segmentBytes[offset]; }
};

// clang-format off
EM_JS(double, pageFileSize, (), { return Module.page.fileSize(); });
// Copies length bytes of the file from offset on to into; the number copied, or -1.
EM_ASYNC_JS(int, pageReadFile, (double offset, int length, void* into), {
    const bytes = await Module.page.readFile(offset, length);
    if (!bytes) return -1;
    HEAPU8.set(bytes.subarray(0, length), into);
    return bytes.length;
});
EM_JS(void, pageProblem, (const char* why), { Module.page.problem(UTF8ToString(why)); });
EM_JS(void, pageListingLine, (const char* line, int length), {
    Module.page.listingLine(UTF8ToString(line, length));
});
// The listing is whole: the page shows it at once.
EM_JS(void, pageListingEnd, (), { Module.page.listingEnd(); });
EM_JS(void, pageEnded, (int status), { Module.page.ended(status); });
// clang-format on

// Fills segmentBytes with what a ROM of the page's file, its last byte at physical FFFFF,
// puts in the segment. Tells the page and returns false when the file cannot be used.
bool placeRom(std::uint16_t segment) {
    const double size = pageFileSize();
    if (size <= 0) {
        pageProblem("it is empty");
        return false;
    }
    if (size > maxRomBytes) {
        char why[96];
        std::snprintf(why, sizeof why, "it is %.0f bytes, more than any ROM image (at most 256 MiB)", size);
        pageProblem(why);
        return false;
    }
    for (std::uint8_t& byte : segmentBytes) byte = 0xFF;
    const double start = 0x100000 - size;  // the physical address of the file's first byte
    const double first = std::uint32_t{segment} * 16.0;
    const double from = start > first ? start : first;
    const double to = 0x100000 < first + segmentSize ? 0x100000 : first + segmentSize;
    if (from >= to) return true;
    const int length = static_cast<int>(to - from);
    if (pageReadFile(from - start, length, segmentBytes + static_cast<std::uint32_t>(from - first)) != length) {
        pageProblem("the browser could not read it");
        return false;
    }
    return true;
}

void sendListing(MemoryReader& memory, std::uint16_t segment) {
    listMessages(memory, segment, [&](const FoundMessage& found) {
        char line[16 + maxMessageLength];
        int n = std::snprintf(line, sizeof line, "%04X:%04X\t%u\t", unsigned{segment}, unsigned{found.startOffset},
                              unsigned{found.length});
        for (std::uint8_t i = 0; i < found.length; ++i) line[n++] = found.chars[i];
        pageListingLine(line, n);
    });
    pageListingEnd();
}

}  // namespace

int webMain(const WebProgram& program) {
    if (!placeRom(program.profile.segment)) {
        pageEnded(1);
        return 1;
    }
    SegmentBytes memory;
    sendListing(memory, program.profile.segment);
    CanvasDevice device;
    Console console(device);
    const int status = runSearchProgram(console, memory, program.profile);
    console.endProgram();
    pageEnded(status);
    return status;
}

}  // namespace quenlix
