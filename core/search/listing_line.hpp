#pragma once
// The listing's line for one message, as the terminal and the page both give it.
#include <cstddef>
#include <cstdint>

#include "search/extract_message.hpp"

namespace quenlix {

// Room for the longest line: "SSSS:OOOO", a tab, three digits, a tab, the text.
inline constexpr std::size_t listingLineSize = 9 + 1 + 3 + 1 + maxMessageLength;
static_assert(maxMessageLength < 1000, "a length has three digits at most");

// Writes into line the listing's line for found in segment, with no line end: segment and
// offset as four upper-case hexadecimal digits each ("F000:E00E"), a tab, the length in
// decimal, a tab, the text. Returns its length.
std::size_t formatListingLine(std::uint16_t segment, const FoundMessage& found, char (&line)[listingLineSize]);

}  // namespace quenlix
