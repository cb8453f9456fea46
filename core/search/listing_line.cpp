/*
 * Builds the line front to back through one moving pointer; no terminating zero is added, so only
 * the returned length marks its end.
 */
#include "search/listing_line.hpp"

namespace quenlix {

namespace {

char* putHex4(char* to, std::uint16_t value) {
    for (int shift = 12; shift >= 0; shift -= 4) *to++ = "0123456789ABCDEF"[(value >> shift) & 0xF];
    return to;
}

}  // namespace

std::size_t formatListingLine(std::uint16_t segment, const FoundMessage& found, char (&line)[listingLineSize]) {
    char* to = putHex4(line, segment);
    *to++ = ':';
    to = putHex4(to, found.startOffset);
    *to++ = '\t';
    const unsigned length = found.length;
    if (length >= 100) *to++ = static_cast<char>('0' + length / 100);
    // For 100, 100 / 10 is 10 and % 10 leaves the middle 0; for 7 both tests fail, so no leading
    // zeros.
    if (length >= 10) *to++ = static_cast<char>('0' + length / 10 % 10);
    *to++ = static_cast<char>('0' + length % 10);
    *to++ = '\t';
    for (unsigned i = 0; i < length; ++i) *to++ = found.chars[i];
    return static_cast<std::size_t>(to - line);
}

}  // namespace quenlix
