/*
 * Keeps the segment and texts that set the two programs apart, so that one run sequence, handed a
 * profile by reference, serves both. An empty noteLine or titleExtraLine makes the run leave that
 * line out.
 */
#pragma once
// The record of constants in which the two programs differ, and the two profiles.
#include <cstdint>

#include "console/text.hpp"

namespace quenlix {

struct ScanProfile {
    std::uint16_t segment;
    // Printed just before the found offset in hex, so it spells out segment and has to change with
    // it: offset 1A2B in segment F000 reads "***F000:1A2B***".
    Text locationPrefix;
    Text searchingLine;
    Text noteLine;  // empty: none
    Text completionLine;
    Text titleLine;
    Text titleExtraLine;  // empty: none
};

// By segment x 16 + offset this one starts at FFFF0: its first 16 bytes end at FFFFF, the rest go
// on from 100000.
inline constexpr ScanProfile quenlowProfile{
    0xFFFF,
    "***FFFF:",
    "Searching the RAM area for messages...",
    "Note:  all messages aren't always accurate...",
    "RAM Scan Complete.",
    "            Ram Area Quenlix version 1.01",
    "It only searches one segment: FFFF (hex) - finds tons of DOS messages!",
};

inline constexpr ScanProfile quenchipProfile{
    0xF000,
    "***F000:",
    "Searching the ROM-BIOS for messages...",
    "",
    "ROMBIOS Scan Complete.",
    "            ROM-BIOS Quenlix version 1.01",
    "",
};

// Texts both programs show.
inline constexpr Text titlePromptLine = "This program will search your PC's chips for hidden messages!";
inline constexpr Text pressKeyLine = "Press a key...";
inline constexpr Text creditLine = "Quenlix 1.01 - reads the plain text that hides in your PC's memory chips";
inline constexpr Text dedicationLines[2] = {
    "Dedicated to everyone who ever wondered what their PC's chips have to say,",
    "and to the people who quietly wrote those words into them.",
};
inline constexpr Text contactLine = "Questions, findings and fixes: see the README that comes with Quenlix.";

}  // namespace quenlix
