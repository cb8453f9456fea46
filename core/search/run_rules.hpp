#pragma once
// What makes a message of the bytes the walk reads: runs of bytes 32..122, their lengths,
// and what each byte tells about its run. Every reader's walk and the extraction use these.
#include <cstdint>

#include "console/text.hpp"

namespace quenlix {

inline constexpr int minMessageLength = 5;
inline constexpr int maxMessageLength = 100;
// The bytes a run is made of: space to lower-case z.
inline constexpr std::uint8_t firstRunByte = 32;
inline constexpr std::uint8_t lastRunByte = 122;
// The most bytes of one run read from its first: the run byte after a message's longest
// shows it too long, and the byte after that is the last its step reads.
inline constexpr int longestRunRead = maxMessageLength + 2;

// The bit of a byte's class that ends the run it is read in: the class of every byte that is
// no run byte.
inline constexpr std::uint8_t endsRun = 0x80;

namespace extraction {

constexpr bool isRunByte(std::uint8_t c) { return c >= firstRunByte && c <= lastRunByte; }

// What one byte tells about its candidate, noted as the run is gathered so that the tests
// after it need no second pass; a byte that is no run byte ends the run.
enum : std::uint8_t { rejecting = 1, spacing = 2 };

struct RunByteClasses {
    std::uint8_t of[256]{};
};

constexpr RunByteClasses makeRunByteClasses() {
    RunByteClasses classes;
    for (int c = 0; c < 256; ++c)
        if (!isRunByte(static_cast<std::uint8_t>(c))) classes.of[c] = endsRun;
    constexpr Text rejected = "$^%_&#:+-@\"*";
    for (std::uint16_t i = 0; i < rejected.length; ++i) classes.of[static_cast<std::uint8_t>(rejected[i])] = rejecting;
    classes.of[static_cast<std::uint8_t>(' ')] = spacing;
    return classes;
}

inline constexpr RunByteClasses runByteClasses = makeRunByteClasses();

// Whether a run of length bytes (before the byte that ended it), whose bytes' classes or-ed
// make seen, is a message.
constexpr bool isMessage(int length, std::uint8_t seen) {
    return length >= minMessageLength && length <= maxMessageLength && (seen & rejecting) == 0 && (seen & spacing) != 0;
}

}  // namespace extraction

// A message found: where it starts and its text.
struct FoundMessage {
    std::uint16_t startOffset = 0;
    // The first length of them; left unset, as a step makes one. A reader may read a run's
    // bytes into it, up to longestRunRead of them.
    char chars[longestRunRead];
    std::uint8_t length = 0;

    Text text() const { return Text(chars, length); }
};

}  // namespace quenlix
