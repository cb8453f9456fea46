#include "console/terminal/key_decoder.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <ostream>
#include <string>
#include <vector>

namespace quenlix {
namespace {

// A keystroke as codes: one character, or 0 and a scan code.
std::vector<int> codes(const Key& key) {
    std::vector<int> out;
    for (int i = 0; i < key.length; ++i) out.push_back(static_cast<unsigned char>(key.codes[i]));
    return out;
}

// Feeds the parts in turn, in reads of at most 64 bytes as the terminal device makes
// them, taking every whole key after each read; a sequence still incomplete with the
// buffer full, or after the last part, is taken as its wait ran out.
std::vector<std::vector<int>> decode(const std::vector<std::string>& parts) {
    KeyDecoder decoder;
    std::vector<std::vector<int>> keys;
    Key key;
    KeyDecoder::Result result = KeyDecoder::Result::none;
    auto takeAll = [&] {
        while ((result = decoder.next(key)) == KeyDecoder::Result::key) keys.push_back(codes(key));
    };
    for (const std::string& part : parts) {
        std::size_t done = 0;
        while (done < part.size()) {
            const std::size_t read = std::min<std::size_t>({part.size() - done, 64, decoder.room()});
            done += decoder.feed(part.data() + done, read);
            takeAll();
            if (result == KeyDecoder::Result::incomplete && decoder.room() == 0) {
                keys.push_back(codes(decoder.takeIncomplete()));
                takeAll();
            }
        }
    }
    if (result == KeyDecoder::Result::incomplete) {
        keys.push_back(codes(decoder.takeIncomplete()));
        takeAll();
    }
    return keys;
}

struct KeyCase {
    const char* name;
    std::vector<std::string> parts;
    std::vector<std::vector<int>> keys;
};
void PrintTo(const KeyCase& c, std::ostream* os) { *os << c.name; }

class KeyDecoderTest : public ::testing::TestWithParam<KeyCase> {};

TEST_P(KeyDecoderTest, TakesEachKeyWhole) { EXPECT_EQ(decode(GetParam().parts), GetParam().keys); }

INSTANTIATE_TEST_SUITE_P(
    Keys, KeyDecoderTest,
    ::testing::Values(
        KeyCase{"letters", {"ab"}, {{'a'}, {'b'}}},
        KeyCase{"enter_backspace_ctrl_at", {std::string("\r\x7f\0", 3)}, {{13}, {8}, {0, 0x03}}},
        KeyCase{"lone_escape", {"\x1b"}, {{27}}},
        KeyCase{"escape_twice", {"\x1b\x1b"}, {{27}, {27}}},
        KeyCase{"arrows_csi", {"\x1b[A\x1b[B\x1b[C\x1b[D"}, {{0, 0x48}, {0, 0x50}, {0, 0x4D}, {0, 0x4B}}},
        KeyCase{"arrows_ss3", {"\x1bOA\x1bOD"}, {{0, 0x48}, {0, 0x4B}}},
        KeyCase{"home_end", {"\x1b[H\x1b[F\x1b[1~\x1b[4~\x1bOH"}, {{0, 0x47}, {0, 0x4F}, {0, 0x47}, {0, 0x4F}, {0, 0x47}}},
        KeyCase{"editing_keys", {"\x1b[2~\x1b[3~\x1b[5~\x1b[6~"}, {{0, 0x52}, {0, 0x53}, {0, 0x49}, {0, 0x51}}},
        KeyCase{"function_keys", {"\x1bOP\x1bOS\x1b[15~\x1b[17~\x1b[21~\x1b[23~\x1b[24~\x1b[[A"},
                {{0, 0x3B}, {0, 0x3E}, {0, 0x3F}, {0, 0x40}, {0, 0x44}, {0, 0x85}, {0, 0x86}, {0, 0x3B}}},
        KeyCase{"modified_keys", {"\x1b[1;5D\x1b[1;3A\x1b[1;2P\x1b[15;5~\x1b[6;5~\x1b[24;3~\x1b[Z"},
                {{0, 0x73}, {0, 0x98}, {0, 0x54}, {0, 0x62}, {0, 0x76}, {0, 0x8C}, {0, 0x0F}}},
        KeyCase{"alt_combinations", {"\x1bx\x1bX\x1b" "1\x1b" "0"}, {{0, 0x2D}, {0, 0x2D}, {0, 0x78}, {0, 0x81}}},
        KeyCase{"unknown_sequence_is_one_key", {"\x1b[99~\x1b[200;5q"}, {{0}, {0}}},
        KeyCase{"key_after_key", {"a\x1b[Ab"}, {{'a'}, {0, 0x48}, {'b'}}},
        KeyCase{"utf8_character", {"\xc3\xa9z"}, {{'?'}, {'z'}}},
        KeyCase{"sequence_split_across_reads", {"\x1b", "[", "1;5", "C"}, {{0, 0x74}}},
        KeyCase{"character_split_across_reads", {"\xe2\x82", "\xac"}, {{'?'}}},
        KeyCase{"cut_after_bracket_is_alt", {"\x1b["}, {{0, 0x1A}}},
        KeyCase{"control_byte_cuts_a_sequence", {"\x1b[1\r"}, {{0}, {13}}},
        // A control sequence is one key however long: its final byte ends it, past the
        // decoder's buffer too.
        KeyCase{"sequence_of_203_bytes", {"\x1b[" + std::string(200, '9') + "~x"}, {{0}, {'x'}}},
        KeyCase{"sequence_of_a_thousand_separators", {"\x1b[" + std::string(1000, ';') + "Ay"}, {{0}, {'y'}}},
        KeyCase{"long_sequence_over_two_reads", {"\x1b[" + std::string(150, '2'), std::string(150, '2') + "~z"},
                {{0}, {'z'}}},
        KeyCase{"long_sequence_cut_by_a_control_byte", {"\x1b[" + std::string(300, '1') + "\r"}, {{0}, {13}}},
        KeyCase{"long_sequence_that_never_ends", {"\x1b[" + std::string(500, '3')}, {{0}}},
        KeyCase{"intermediate_byte_then_final", {"\x1b[1 qa"}, {{0}, {'a'}}}),
    [](const ::testing::TestParamInfo<KeyCase>& param) { return std::string(param.param.name); });

}  // namespace
}  // namespace quenlix
