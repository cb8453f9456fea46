#include "terminal/key_decoder.hpp"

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

// Feeds the parts in turn, in reads of at most 64 bytes, taking every whole key after each
// read; a sequence still incomplete with the buffer full, or after the last part, is taken
// as its wait ran out, as often as one is left.
std::vector<std::vector<int>> decode(const std::vector<std::string>& parts, bool utf8) {
    KeyDecoder decoder(utf8);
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
    while (result == KeyDecoder::Result::incomplete) {
        keys.push_back(codes(decoder.takeIncomplete()));
        takeAll();
    }
    return keys;
}

struct KeyCase {
    const char* name;
    std::vector<std::string> parts;
    std::vector<std::vector<int>> keys;
    bool utf8 = true;  // else the terminal sends 8-bit controls, as where the locale is not UTF-8
};
void PrintTo(const KeyCase& c, std::ostream* os) { *os << c.name; }

class KeyDecoderTest : public ::testing::TestWithParam<KeyCase> {};

TEST_P(KeyDecoderTest, TakesEachKeyWhole) { EXPECT_EQ(decode(GetParam().parts, GetParam().utf8), GetParam().keys); }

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
        KeyCase{"intermediate_byte_then_final", {"\x1b[1 qa"}, {{0}, {'a'}}},
        KeyCase{"two_escapes_then_alt_x", {"\x1b\x1b\x1bx"}, {{27}, {27}, {0, 0x2D}}},
        // Escape before a key's sequence holds Alt (urxvt's Meta), as do the parameters of
        // a single shift (older terminals' modified function keys).
        KeyCase{"meta_arrows", {"\x1b\x1b[A\x1b\x1bOD\x1b\x1b[[B"}, {{0, 0x98}, {0, 0x9B}, {0, 0x69}}},
        KeyCase{"meta_sequence_split_across_reads", {"\x1b", "\x1b", "[", "1;5", "C"}, {{0, 0x74}}},
        KeyCase{"single_shift_with_modifiers", {"\x1bO5P\x1bO2Q\x1bO3A\x1bO1;5S"},
                {{0, 0x5E}, {0, 0x55}, {0, 0x98}, {0, 0x61}}},
        KeyCase{"keypad_enter_but_no_csi_m", {"\x1bOM\x1b[1;2M"}, {{13}, {0}}},
        KeyCase{"single_shift_cut_is_alt_o", {"\x1bO\r"}, {{0, 0x18}, {13}}},
        KeyCase{"alt_with_a_character_beyond_ascii", {"\x1b\xc3\xa9z\x1b\xe2\x82\xac"}, {{0}, {'z'}, {0}}},
        KeyCase{"alt_with_a_character_split_across_reads", {"\x1b\xc3", "\xa9"}, {{0}}},
        // Mouse reports: the X10 form's three characters are raw bytes, or UTF-8 ones
        // where the terminal extends the form (1005); the SGR form is a control sequence.
        KeyCase{"x10_mouse_reports", {"\x1b[M !!a\x1b[M \xff!b\x1b[M \xc4\x80!c"}, {{0}, {'a'}, {0}, {'b'}, {0}, {'c'}}},
        KeyCase{"x10_mouse_report_split_across_reads", {"\x1b[M", " ", "!!"}, {{0}}},
        KeyCase{"x10_mouse_report_cut", {"\x1b[M "}, {{0}}},
        KeyCase{"sgr_mouse_press_and_release", {"\x1b[<0;10;5M\x1b[<0;10;5m"}, {{0}, {0}}},
        // A terminal's answer strings, each one keystroke, to BEL or to ST.
        KeyCase{"colour_answers", {"\x1b]11;rgb:0000/0000/0000\x07x\x1b]10;rgb:ffff/ffff/ffff\x1b\\y"},
                {{0}, {'x'}, {0}, {'y'}}},
        KeyCase{"dcs_apc_pm_sos", {"\x1bP1$r0m\x1b\\\x1b_abc\x1b\\\x1b^de\x1b\\\x1bXgh\x1b\\z"},
                {{0}, {0}, {0}, {0}, {'z'}}},
        KeyCase{"string_split_at_its_terminator", {"\x1b]0;title\x1b", "\\z"}, {{0}, {'z'}}},
        KeyCase{"string_cancelled", {"\x1b]abc\x18" "d"}, {{0}, {'d'}}},
        KeyCase{"string_longer_than_the_buffer", {"\x1b]" + std::string(500, 'a') + "\x07" "b"}, {{0}, {'b'}}},
        // Its terminator's Escape ends the third read, past the buffer's end.
        KeyCase{"long_string_with_its_terminator_split", {"\x1bP" + std::string(189, 'a') + "\x1b\\c"}, {{0}, {'c'}}},
        KeyCase{"long_string_cut_by_a_sequence", {"\x1b]" + std::string(300, 'a') + "\x1b[A"}, {{0}, {0, 0x48}}},
        // A control in the text is a key typed after Alt with ], P, _, ^ or X.
        KeyCase{"string_cut_by_a_typed_key", {"\x1bPab\rc"}, {{0}, {13}, {'c'}}},
        KeyCase{"alt_bracket_then_enter", {"\x1b]\r"}, {{0, 0x1B}, {13}}},
        KeyCase{"alt_bracket_alone", {"\x1b]"}, {{0, 0x1B}}},
        KeyCase{"string_that_never_ends", {"\x1b]0;" + std::string(300, 'x')}, {{0}}},
        // C1 controls: 8-bit where the locale is not UTF-8, as UTF-8 characters where it is.
        KeyCase{"eight_bit_sequences", {"\x9b" "A\x8fP\x9d" "11;rgb:0/0/0\x9cx\x90" "1$r0m\x07"},
                {{0, 0x48}, {0, 0x3B}, {0}, {'x'}, {0}}, false},
        KeyCase{"eight_bit_characters", {"\xe9\x1b\xe9\x84"}, {{'?'}, {0}, {'?'}}, false},
        KeyCase{"eight_bit_sequence_cut", {"\x9b"}, {{0}}, false},
        KeyCase{"c1_controls_as_utf8", {"\xc2\x9b" "A\xc2\x9d" "0;t\xc2\x9c" "\xc2\xa9"}, {{0, 0x48}, {0}, {'?'}}},
        KeyCase{"no_eight_bit_sequence_in_utf8", {"\x9b" "A"}, {{'?'}, {'A'}}}),
    [](const ::testing::TestParamInfo<KeyCase>& param) { return std::string(param.param.name); });

constexpr Nanoseconds ms = nanosecondsPerMillisecond;

// Keys taken at times, from bytes fed at times: {at, bytes} feeds, {at, ""} asks.
struct Moment {
    Nanoseconds at;
    std::string bytes;
};

// The keys taken at each ask, and when the last ask was told to ask again.
std::vector<std::vector<int>> keysAt(const std::vector<Moment>& moments, Nanoseconds escapeWait, Nanoseconds& due) {
    KeyStream stream(true, escapeWait);
    std::vector<std::vector<int>> keys;
    for (const Moment& m : moments) {
        if (!m.bytes.empty()) {
            stream.feed(m.bytes.data(), m.bytes.size(), m.at);
            continue;
        }
        Key key;
        while (stream.take(key, m.at, due)) keys.push_back(codes(key));
    }
    return keys;
}

TEST(KeyStreamTest, ASequenceIsWaitedForFromItsLatestByte) {
    const struct {
        const char* name;
        std::vector<Moment> moments;
        std::vector<std::vector<int>> keys;
        Nanoseconds due;
    } cases[] = {
        {"lone escape, not yet", {{0, "\x1b"}, {0, ""}, {99 * ms, ""}}, {}, 100 * ms},
        {"lone escape, in time", {{0, "\x1b"}, {100 * ms, ""}}, {{27}}, never},
        {"an arrow whose escape came 40 ms early",
         {{0, "\x1b"}, {40 * ms, ""}, {40 * ms, "[A"}, {40 * ms, ""}},
         {{0, 0x48}},
         never},
        {"each byte 90 ms after the last",
         {{0, "\x1b"}, {90 * ms, "["}, {180 * ms, "1"}, {180 * ms, ""}, {270 * ms, "A"}, {270 * ms, ""}},
         {{0, 0x48}},
         never},
        {"two escapes, both once the wait is over", {{0, "\x1b\x1b"}, {100 * ms, ""}}, {{27}, {27}}, never},
        {"alt bracket after the wait", {{0, "\x1b["}, {50 * ms, ""}, {100 * ms, ""}}, {{0, 0x1A}}, never},
        {"keys, then a started sequence", {{0, "ab\x1b"}, {10 * ms, ""}}, {{'a'}, {'b'}}, 100 * ms},
    };
    for (const auto& c : cases) {
        Nanoseconds due = 0;
        EXPECT_EQ(keysAt(c.moments, defaultEscapeWait, due), c.keys) << c.name;
        EXPECT_EQ(due, c.due) << c.name;
    }
}

TEST(KeyStreamTest, EscdelayNamesTheWaitInMilliseconds) {
    const struct {
        const char* value;
        Nanoseconds wait;
    } cases[] = {{nullptr, 100 * ms}, {"", 100 * ms},      {"0", 0},
                 {"25", 25 * ms},     {"1000", 1000 * ms}, {"abc", 100 * ms},
                 {"-5", 100 * ms},    {"12x", 100 * ms},   {"99999999999999999999", 60'000 * ms}};
    for (const auto& c : cases) EXPECT_EQ(escapeWaitFrom(c.value), c.wait) << (c.value ? c.value : "unset");

    // With no wait, an Escape is taken as soon as it is asked for.
    Nanoseconds due = 0;
    EXPECT_EQ(keysAt({{0, "\x1b"}, {0, ""}}, escapeWaitFrom("0"), due), (std::vector<std::vector<int>>{{27}}));
}

}  // namespace
}  // namespace quenlix
