/*
 * Formats found messages and compares each whole line with its expected segment, offset, decimal
 * length and text, separated by a colon and two tabs.
 */
#include "search/listing_line.hpp"

#include <cstring>
#include <gtest/gtest.h>
#include <string>

namespace quenlix {
namespace {

std::string line(std::uint16_t segment, std::uint16_t offset, const std::string& text) {
    FoundMessage found;
    found.startOffset = offset;
    found.length = static_cast<std::uint8_t>(text.size());
    // The copy is as long as the text, so text must fit in found.chars; the longest case here has
    // maxMessageLength characters.
    std::memcpy(found.chars, text.data(), text.size());
    char out[listingLineSize];
    // The string is cut at the returned count, so a wrong count fails the comparison just as a
    // wrong character does.
    return std::string(out, formatListingLine(segment, found, out));
}

TEST(ListingLine, PlaceLengthAndTextAsTheListingGivesThem) {
    struct Case {
        std::uint16_t segment;
        std::uint16_t offset;
        std::string text;
        std::string expected;
    };
    const std::string longest(maxMessageLength, 'w');
    const Case cases[] = {
        {0xF000, 0xE00E, "Hi there", "F000:E00E\t8\tHi there"},
        // Leading zeros kept, hexadecimal digits upper-case.
        {0x0000, 0x000A, "a b c d e f", "0000:000A\t11\ta b c d e f"},
        {0xC000, 0xFFFF, "tab\there", "C000:FFFF\t8\ttab\there"},
        {0xABCD, 0x0100, longest, "ABCD:0100\t100\t" + longest},
    };
    for (const Case& c : cases) EXPECT_EQ(line(c.segment, c.offset, c.text), c.expected) << c.expected;
}

}  // namespace
}  // namespace quenlix
