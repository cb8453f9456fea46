#include "web/web_program.hpp"

#include <cstddef>
#include <cstdint>
#include <emscripten.h>
#include <initializer_list>

#include "console/console.hpp"
#include "search/listing_line.hpp"
#include "search/search_program.hpp"
#include "search/segment_copy.hpp"
#include "search/source_coverage.hpp"
#include "search/walk.hpp"
#include "web/canvas/canvas_device.hpp"

namespace quenlix {

namespace {

// The searched segment: what the file covers of it, FF where it covers nothing.
std::uint8_t segmentBytes[segmentSize];

// clang-format off
EM_JS(double, pageFileSize, (), { return Module.page.fileSize(); });
// The file's name as UTF-8 in into (size bytes, its zero included), cut where it must be.
EM_JS(void, pageFileName, (char* into, int size), { stringToUTF8(Module.page.fileName(), into, size); });
// Copies length bytes of the file from offset on to into; the number copied, or -1.
EM_ASYNC_JS(int, pageReadFile, (double offset, int length, void* into), {
    const bytes = await Module.page.readFile(offset, length);
    if (!bytes) return -1;
    HEAPU8.set(bytes.subarray(0, length), into);
    return bytes.length;
});
// The line that says why the file cannot be used; nothing is run then.
EM_JS(void, pageProblem, (const char* line), { Module.page.problem(UTF8ToString(line)); });
// The line that says what of the file the walk reads, when that is not simply all of it.
EM_JS(void, pageNotice, (const char* line), { Module.page.notice(UTF8ToString(line)); });
EM_JS(void, pageListingLine, (const char* line, int length), {
    Module.page.listingLine(UTF8ToString(line, length));
});
// The listing is whole: the page shows it at once.
EM_JS(void, pageListingEnd, (), { Module.page.listingEnd(); });
EM_JS(void, pageEnded, (int status), { Module.page.ended(status); });
// What the page asks for: a whole run over its ROM file (runWhole), that file's listing
// alone (listRom), or the listing of a file that is the segment itself, as a PC's memory
// holds it (listSegment).
EM_JS(int, pageRunKind, (), { return Module.page.runKind(); });
// clang-format on

// Writes parts one after another into line, with its zero, cut where it must be.
template <std::size_t size>
void join(char (&line)[size], std::initializer_list<const char*> parts) {
    std::size_t used = 0;
    for (const char* part : parts)
        while (*part != 0 && used + 1 < size) line[used++] = *part++;
    line[used] = 0;
}

// Tells the page why the file cannot be used, in the words the terminal uses.
void problem(const WebProgram& program, const char* why) {
    char name[256];
    pageFileName(name, sizeof name);
    char line[320 + sizeof name];
    join(line, {program.name, ": ", cannotReadSource(SourceKind::romImage), " \"", name, "\": ", why});
    pageProblem(line);
}

// Fills segmentBytes with what a ROM of the page's file, its last byte at physical FFFFF,
// puts in the segment, and tells the page what of the file that is when it is not the
// whole file, as the terminal does. Tells the page and returns false when the file
// cannot be used.
bool placeRom(const WebProgram& program) {
    const double size = pageFileSize();
    if (size <= 0) {
        problem(program, sourceIsEmpty);
        return false;
    }
    if (size > static_cast<double>(largestRomImage)) {
        problem(program, romTooLarge);
        return false;
    }
    const auto bytes = static_cast<std::uint64_t>(size);
    const std::uint16_t segment = program.profile.segment;
    for (std::uint8_t& byte : segmentBytes) byte = 0xFF;
    // A ROM always reaches FFFFF, inside both segments, so it covers some of either.
    const SourceCoverage covered = sourceCoverage(SourceKind::romImage, bytes, segment);
    const auto length = static_cast<int>(covered.coveredLength);
    std::uint8_t* const into = segmentBytes + (covered.coveredFirst - covered.searchedFirst);
    if (pageReadFile(static_cast<double>(covered.sourceOffset), length, into) != length) {
        problem(program, "the browser could not read it");
        return false;
    }
    char notice[coverageNoticeSize];
    if (coverageNotice(SourceKind::romImage, bytes, segment, notice) != 0) {
        char line[64 + coverageNoticeSize];
        join(line, {program.name, ": ", notice});
        pageNotice(line);
    }
    return true;
}

enum RunKind { runWhole = 0, listRom = 1, listSegment = 2 };

// Fills segmentBytes with the page's file, which holds the whole segment; tells the page
// and returns false when it cannot be read.
bool placeSegment(const WebProgram& program) {
    if (pageFileSize() != static_cast<double>(segmentSize) ||
        pageReadFile(0, segmentSize, segmentBytes) != segmentSize) {
        problem(program, "it is not the 64 KB of one segment");
        return false;
    }
    return true;
}

void sendListing(MemoryReader& memory, std::uint16_t segment) {
    listMessages(memory, segment, [&](const FoundMessage& found) {
        char line[listingLineSize];
        pageListingLine(line, static_cast<int>(formatListingLine(segment, found, line)));
    });
    pageListingEnd();
}

}  // namespace

int webMain(const WebProgram& program) {
    const int kind = pageRunKind();
    if (!(kind == listSegment ? placeSegment(program) : placeRom(program))) {
        pageEnded(1);
        return 1;
    }
    SegmentCopy memory(segmentBytes);
    sendListing(memory, program.profile.segment);
    if (kind != runWhole) {
        pageEnded(0);
        return 0;
    }
    CanvasDevice device;
    Console console(device);
    const int status = runSearchProgram(console, memory, program.profile);
    console.endProgram();
    pageEnded(status);
    return status;
}

}  // namespace quenlix
