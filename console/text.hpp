#pragma once
// A read-only run of single-byte characters that does not own its bytes.
#include <cstddef>
#include <cstdint>

namespace quenlix {

struct Text {
    const char* chars = "";
    std::uint16_t length = 0;

    constexpr Text() = default;
    constexpr Text(const char* c, std::uint16_t n) : chars(c), length(n) {}
    // From a string literal; the terminating zero is not part of the text.
    template <std::size_t N>
    constexpr Text(const char (&literal)[N]) : chars(literal), length(static_cast<std::uint16_t>(N - 1)) {}

    constexpr bool empty() const { return length == 0; }
    constexpr char operator[](std::uint16_t i) const { return chars[i]; }
};

}  // namespace quenlix
