/*
 * Checks, from a table of byte strings and their expected forms, that visible escapes control
 * characters and malformed UTF-8 while printable text passes unchanged.
 */
#include "terminal/report.hpp"

#include <gtest/gtest.h>

#include <string>

namespace quenlix {
namespace {

TEST(Visible, ShowsOutsideTextWithEveryControlAndBadByteEscaped) {
    const struct {
        const char* name;
        std::string text;
        std::string shown;
    } cases[] = {
        {"plain", "dump 1.bin", "dump 1.bin"},
        {"backslash", "a\\x1B", "a\\\\x1B"},
        {"screen clear", "\x1b[2J\x1b[H", "\\x1B[2J\\x1B[H"},
        {"window title", "\x1b]0;owned\x07", "\\x1B]0;owned\\x07"},
        {"line breaks and tab", "a\nb\rc\td", "a\\nb\\rc\\td"},
        {"zero byte and DEL", std::string("a\0b\x7f", 4), "a\\x00b\\x7F"},
        {"UTF-8 kept", "r\xc3\xa9sum\xc3\xa9 \xe2\x82\xac \xf0\x9f\x98\x80",
         "r\xc3\xa9sum\xc3\xa9 \xe2\x82\xac \xf0\x9f\x98\x80"},
        {"C1 controls, bare and in UTF-8", "\x9b[2J \xc2\x9b[2J \xc2\x85", "\\x9B[2J \\u009B[2J \\u0085"},
        {"line separators and bidirectional overrides", "\xe2\x80\xa8 \xe2\x80\xae zyx \xe2\x81\xa6",
         "\\u2028 \\u202E zyx \\u2066"},
        {"overlong, surrogate, above U+10FFFF", "\xc0\xaf \xed\xa0\x80 \xf4\x90\x80\x80",
         "\\xC0\\xAF \\xED\\xA0\\x80 \\xF4\\x90\\x80\\x80"},
        {"cut short and stray continuation", "\xe2\x82 \x80\xe2", "\\xE2\\x82 \\x80\\xE2"},
        {"Latin-1 byte", "caf\xe9", "caf\\xE9"},
    };
    for (const auto& c : cases) EXPECT_EQ(visible(c.text), c.shown) << c.name;
}

}  // namespace
}  // namespace quenlix
