#pragma once
// A read-only run of single-byte characters that does not own its bytes.
#include <cstddef>
#include <cstdint>

namespace quenlix {

// Never defined: a call of it in a constant evaluation is the compile error.
void aTextFromAnArrayNeedsALiteral();

struct Text {
    const char* chars = "";
    std::uint16_t length = 0;

    constexpr Text() = default;
    constexpr Text(const char* c, std::uint16_t n) : chars(c), length(n) {}
    // From a string literal; the terminating zero is not part of the text. Only for
    // constants: a character buffer's size says nothing of what it holds.
    template <std::size_t N>
    consteval Text(const char (&literal)[N]) : chars(literal), length(static_cast<std::uint16_t>(N - 1)) {
        // Reading the array is what makes a mutable buffer, even a static one, refused here.
        if (literal[N - 1] != 0) aTextFromAnArrayNeedsALiteral();
    }

    constexpr bool empty() const { return length == 0; }
    constexpr char operator[](std::uint16_t i) const { return chars[i]; }
};

}  // namespace quenlix
