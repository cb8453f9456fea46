/*
 * Checks how a ROM image or a memory image is laid over one 64 KB segment, and the sentence that
 * tells the user which part was searched. For a kind, a size and a segment, sourceCoverage gives
 * the physical range covered and where it begins in the source, and coverageNotice writes the
 * matching text into the caller's buffer. A memory image begins at address 0, while a ROM image
 * ends at FFFFF, so the same size can cover different bytes. The last test takes extreme sizes to
 * see that the text still fits.
 */
#include "search/source_coverage.hpp"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace quenlix {
namespace {

constexpr auto dump = SourceKind::memoryImage;
constexpr auto rom = SourceKind::romImage;
// 64 bits wide like the sizes in the cases, so the sums and products there need no casts.
constexpr std::uint64_t KB = 0x400;
constexpr std::uint64_t MB = 0x100000;

// One source against one segment: what it covers and what is said of it.
struct CoverageCase {
    const char* name;
    SourceKind kind;
    std::uint64_t size;
    std::uint16_t segment;
    // The higher of the segment's start and the source's own first address. A ROM of 77 * 512 =
    // 0x9A00 bytes begins at 0x100000 - 0x9A00 = 0xF6600, inside segment F000.
    std::uint32_t coveredFirst;  // physical; the segment's start when nothing is covered
    // Zero when the source misses the segment. In segment FFFF a ROM covers 16 bytes at most, from
    // FFFF0 to FFFFF, because it ends there.
    std::uint32_t coveredLength;
    // Where in the source the byte for coveredFirst lies. A ROM of 40 bytes begins at FFFD8, 24
    // bytes below FFFF0, so for segment FFFF this is 24.
    std::uint64_t sourceOffset;
    // Empty in two opposite cases, when there is nothing worth saying and when nothing is covered,
    // so a caller has to look at coveredLength to tell them apart.
    const char* notice;  // "" for none
};

// A size that is a whole number of its unit is written without a decimal, any other with one that
// is cut off, not rounded up: 64 KB is "64 KB", one byte more is "64.0 KB". Below 1024 the size is
// given in bytes.
const CoverageCase cases[] = {
    // Exactly the segment: nothing to say.
    {"rom_64K_F000", rom, 64 * KB, 0xF000, 0xF0000, 0x10000, 0, ""},
    {"dump_1MB_F000", dump, MB, 0xF000, 0xF0000, 0x10000, 0xF0000, ""},
    // A dump larger than the segment needs no word: its bytes are at their own addresses.
    {"dump_1MB_64K_FFFF", dump, MB + 64 * KB, 0xFFFF, 0xFFFF0, 0x10000, 0xFFFF0, ""},
    {"dump_16MB_F000", dump, 16 * MB, 0xF000, 0xF0000, 0x10000, 0xF0000, ""},
    // A ROM larger than the segment: which part of it was searched.
    {"rom_16MB_F000", rom, 16 * MB, 0xF000, 0xF0000, 0x10000, 16 * MB - 64 * KB,
     "searched only the last 64 KB of the ROM image (16 MB), where a PC maps its ROM at F0000-FFFFF"},
    {"rom_2MB_F000", rom, 2 * MB, 0xF000, 0xF0000, 0x10000, 2 * MB - 64 * KB,
     "searched only the last 64 KB of the ROM image (2 MB), where a PC maps its ROM at F0000-FFFFF"},
    {"rom_64K_plus_1_F000", rom, 64 * KB + 1, 0xF000, 0xF0000, 0x10000, 1,
     "searched only the last 64 KB of the ROM image (64.0 KB), where a PC maps its ROM at F0000-FFFFF"},
    // Sizes that are not a whole number of their unit: one decimal, rounded down.
    {"rom_1_5MB_F000", rom, MB + MB / 2, 0xF000, 0xF0000, 0x10000, MB + MB / 2 - 64 * KB,
     "searched only the last 64 KB of the ROM image (1.5 MB), where a PC maps its ROM at F0000-FFFFF"},
    {"option_rom_77_blocks_F000", rom, 77 * 512, 0xF000, 0xF6600, 77 * 512, 0,
     "the ROM image (38.5 KB) covers only 39424 of the 65536 bytes searched, F6600-FFFFF of F0000-FFFFF, "
     "where a PC maps its ROM; the rest read as FF"},
    {"dump_ending_38_5K_inside_F000", dump, 0xF9A00, 0xF000, 0xF0000, 0x9A00, 0xF0000,
     "the memory image (998.5 KB) covers only 39424 of the 65536 bytes searched, F0000-F99FF of F0000-FFFFF, "
     "with its last 38.5 KB; the rest read as FF"},
    {"rom_1023_bytes_F000", rom, 1023, 0xF000, 0xFFC01, 1023, 0,
     "the ROM image (1023 bytes) covers only 1023 of the 65536 bytes searched, FFC01-FFFFF of F0000-FFFFF, "
     "where a PC maps its ROM; the rest read as FF"},
    // A segment only partly in the source.
    {"rom_32K_F000", rom, 32 * KB, 0xF000, 0xF8000, 0x8000, 0,
     "the ROM image (32 KB) covers only 32768 of the 65536 bytes searched, F8000-FFFFF of F0000-FFFFF, "
     "where a PC maps its ROM; the rest read as FF"},
    {"rom_1_byte_F000", rom, 1, 0xF000, 0xFFFFF, 1, 0,
     "the ROM image (1 byte) covers only 1 of the 65536 bytes searched, FFFFF-FFFFF of F0000-FFFFF, "
     "where a PC maps its ROM; the rest read as FF"},
    {"rom_40_bytes_FFFF", rom, 40, 0xFFFF, 0xFFFF0, 16, 24,
     "the ROM image (40 bytes) covers only 16 of the 65536 bytes searched, FFFF0-FFFFF of FFFF0-10FFEF, "
     "with its last 16 bytes, where a PC maps its ROM; the rest read as FF"},
    {"rom_10_bytes_FFFF", rom, 10, 0xFFFF, 0xFFFF6, 10, 0,
     "the ROM image (10 bytes) covers only 10 of the 65536 bytes searched, FFFF6-FFFFF of FFFF0-10FFEF, "
     "where a PC maps its ROM; the rest read as FF"},
    {"rom_64K_FFFF", rom, 64 * KB, 0xFFFF, 0xFFFF0, 16, 64 * KB - 16,
     "the ROM image (64 KB) covers only 16 of the 65536 bytes searched, FFFF0-FFFFF of FFFF0-10FFEF, "
     "with its last 16 bytes, where a PC maps its ROM; the rest read as FF"},
    // The README's dd of the first megabyte, for quenlow.
    {"dump_1MB_FFFF", dump, MB, 0xFFFF, 0xFFFF0, 16, MB - 16,
     "the memory image (1 MB) covers only 16 of the 65536 bytes searched, FFFF0-FFFFF of FFFF0-10FFEF, "
     "with its last 16 bytes; the rest read as FF"},
    {"dump_ending_inside_F000", dump, 0xF8000, 0xF000, 0xF0000, 0x8000, 0xF0000,
     "the memory image (992 KB) covers only 32768 of the 65536 bytes searched, F0000-F7FFF of F0000-FFFFF, "
     "with its last 32 KB; the rest read as FF"},
    {"dump_one_byte_in", dump, 0xF0001, 0xF000, 0xF0000, 1, 0xF0000,
     "the memory image (960.0 KB) covers only 1 of the 65536 bytes searched, F0000-F0000 of F0000-FFFFF, "
     "with its last byte; the rest read as FF"},
    // A ROM larger than 1 MB starts below address 0, which no address reaches.
    {"rom_over_1MB_FFFF", rom, MB + 16, 0xFFFF, 0xFFFF0, 16, MB,
     "the ROM image (1.0 MB) covers only 16 of the 65536 bytes searched, FFFF0-FFFFF of "
     "FFFF0-10FFEF, with its last 16 bytes, where a PC maps its ROM; the rest read as FF"},
    // None of the segment: an error for the caller, no notice.
    {"dump_640K_F000", dump, 640 * KB, 0xF000, 0xF0000, 0, 0, ""},
    {"dump_ending_at_segment", dump, 0xF0000, 0xF000, 0xF0000, 0, 0, ""},
    {"empty_rom", rom, 0, 0xF000, 0xF0000, 0, 0, ""},
    {"empty_dump", dump, 0, 0xFFFF, 0xFFFF0, 0, 0, ""},
};

class CoverageTest : public ::testing::TestWithParam<CoverageCase> {};

TEST_P(CoverageTest, PlacesTheSourceAndSaysWhatWasSearched) {
    const CoverageCase& c = GetParam();
    const SourceCoverage coverage = sourceCoverage(c.kind, c.size, c.segment);
    // A segment begins at 16 times its number, so FFFF begins at FFFF0 and its 65536 bytes run to
    // 10FFEF, past the first megabyte.
    EXPECT_EQ(coverage.searchedFirst, std::uint32_t{c.segment} * 16u);
    EXPECT_EQ(coverage.coveredFirst, c.coveredFirst);
    EXPECT_EQ(coverage.coveredLength, c.coveredLength);
    EXPECT_EQ(coverage.sourceOffset, c.sourceOffset);

    char notice[coverageNoticeSize];
    // Filling the buffer shows that the call writes the closing zero itself, also when the notice
    // is empty.
    std::memset(notice, 'x', sizeof notice);
    const std::size_t length = coverageNotice(c.kind, c.size, c.segment, notice);
    EXPECT_EQ(std::string(notice), c.notice);
    // The returned length leaves out the closing zero.
    EXPECT_EQ(length, std::strlen(c.notice));
}

INSTANTIATE_TEST_SUITE_P(Sources, CoverageTest, ::testing::ValuesIn(cases),
                         [](const ::testing::TestParamInfo<CoverageCase>& param) { return std::string(param.param.name); });

// The longest notices fit their buffer whole, ending in their own last words.
TEST(CoverageNotice, TheLongestFitWhole) {
    char notice[coverageNoticeSize];
    // Sizes at and just past the largest source, the largest 64-bit number, and one that makes a
    // memory image end one byte into segment F000.
    const std::uint64_t sizes[] = {largestSourceSize, largestSourceSize + 1, 0xFFFFFFFFFFFFFFFFull, 0xF0001};
    const struct {
        std::uint16_t segment;
        const char* range;
    } segments[] = {{0xF000, "F0000-FFFFF"}, {0xFFFF, "FFFF0-10FFEF"}, {0x0001, "10-1000F"}};
    // The buffer is used again for each combination, so a missing closing zero would leave older
    // text behind and make strlen differ from the length.
    for (const std::uint64_t size : sizes) {
        for (const SourceKind kind : {dump, rom}) {
            for (const auto& s : segments) {
                const std::size_t length = coverageNotice(kind, size, s.segment, notice);
                // Strictly less, because the closing zero needs a place too.
                ASSERT_LT(length, coverageNoticeSize);
                EXPECT_EQ(std::strlen(notice), length);
                const std::string text = notice;
                // Some combinations rightly have no notice, such as a memory image that covers the
                // whole segment.
                if (length == 0) continue;
                // A text cut short could still have a matching length, so its last words are
                // checked: the first ending belongs to partial coverage, the second to a ROM
                // larger than the segment.
                EXPECT_TRUE(text.ends_with("; the rest read as FF") || text.ends_with(std::string(" at ") + s.range))
                    << text;
            }
        }
    }
}

}  // namespace
}  // namespace quenlix
