/*
 * Checks how a message is picked out of a segment's bytes, one step at a time through
 * extractMessage and many steps at once through findMessage. The cases fix the rule: a run of
 * bytes 32 to 122 is a message if it has 5 to 100 characters, at least one space and none of
 * twelve rejected characters. FakeMemory logs its reads, so besides the result and the position a
 * test can demand the exact bytes read, in order. Both ways are also run on a SegmentCopy of the
 * same bytes, which must agree.
 */
#include "search/extract_message.hpp"

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include "search/segment_copy.hpp"
#include "support/fake_memory.hpp"

namespace quenlix {
namespace {

using support::FakeMemory;
using support::plainWords;

// The default segment for extractAt and for expectReadsExactly, which compares the segment of each
// logged read with it.
constexpr std::uint16_t searchedSegment = 0xF000;

// startOffset and text keep their defaults when nothing is found, but position is set either way.
// It needs more than 16 bits because a run that reaches the end of the segment leaves it at 65536.
struct Outcome {
    bool found = false;
    std::uint16_t startOffset = 0;
    std::string text;
    std::uint32_t position = 0;
};

class ExtractTest : public ::testing::Test {
protected:
    // One call from start, as a scan step makes it; a SegmentCopy of the same bytes, with
    // its own loops, must give the same.
    Outcome extractAt(std::uint32_t start, std::uint16_t segment = searchedSegment) {
        const Outcome out = extractFrom(memory, start, segment);
        // Built anew for each call, after the test has placed its bytes. It takes them straight
        // from the array and not through the reader, so the log holds only the reads of the first
        // extraction.
        SegmentCopy copy(memory.bytes.data());
        const Outcome fromCopy = extractFrom(copy, start, segment);
        EXPECT_EQ(fromCopy.found, out.found) << "from " << start;
        EXPECT_EQ(fromCopy.startOffset, out.startOffset) << "from " << start;
        EXPECT_EQ(fromCopy.text, out.text) << "from " << start;
        EXPECT_EQ(fromCopy.position, out.position) << "from " << start;
        return out;
    }

    static Outcome extractFrom(MemoryReader& reader, std::uint32_t start, std::uint16_t segment) {
        Outcome out;
        // position goes in as the place to start and comes back as the place where the step
        // stopped.
        out.position = start;
        FoundMessage found;
        out.found = extractMessage(reader, segment, out.position, found);
        // The message is looked at only after a true return; its text is taken by length, without
        // relying on a terminating zero.
        if (out.found) {
            out.startOffset = found.startOffset;
            out.text = std::string(found.chars, found.length);
        }
        return out;
    }

    // Every read since the last check went to segment, one per offset from first to last in order.
    void expectReadsExactly(std::uint32_t first, std::uint32_t last, std::uint16_t segment = searchedSegment) {
        // A failed ASSERT leaves only this helper: the test goes on, and the log stays uncleared
        // for any later check.
        ASSERT_EQ(memory.reads.size(), last - first + 1) << "reads from " << first << " to " << last;
        for (std::size_t i = 0; i < memory.reads.size(); ++i) {
            EXPECT_EQ(memory.reads[i].offset, first + i) << "read " << i;
            EXPECT_EQ(memory.reads[i].segment, segment) << "read " << i;
        }
        // Emptied so that a test can extract again and check the reads of that call alone.
        memory.reads.clear();
    }

    FakeMemory memory;
};

// One call over bytes placed at start: what it returns and where it leaves position.
struct RunCase {
    const char* name;
    std::string bytes;
    bool found;
    std::uint32_t positionAdvance;  // the text found is the bytes before that offset
};
void PrintTo(const RunCase& c, std::ostream* os) { *os << c.name; }

class RunTest : public ExtractTest, public ::testing::WithParamInterface<RunCase> {};

TEST_P(RunTest, GathersTheRunTestsItAndLeavesPositionOnTheByteThatEndedIt) {
    const RunCase& c = GetParam();
    constexpr std::uint32_t start = 0x2345;
    memory.put(start, c.bytes);
    const Outcome out = extractAt(start);
    EXPECT_EQ(out.found, c.found);
    EXPECT_EQ(out.position, start + c.positionAdvance);
    if (c.found) {
        EXPECT_EQ(out.startOffset, start);
        EXPECT_EQ(out.text, c.bytes.substr(0, c.positionAdvance));
    }
    // The byte that ends a run is read as well, so "AB CD" costs six reads, offsets 0 to 5.
    // Gathering gives up at the 102nd run byte: with 150 of them position stops at start + 101,
    // after 102 reads.
    expectReadsExactly(start, out.position);
}

// The longest text that is still a message; the cases below spoil it with a rejected character or
// with one byte more.
const std::string hundred = plainWords(100);

// Strings with a zero inside are given their length, since std::string would otherwise stop at
// that zero. Spaces count as characters, so five of them alone make a message and four do not.
// After \x80 comes a 't', which is no hexadecimal digit and so ends the escape.
INSTANTIATE_TEST_SUITE_P(Extraction, RunTest,
    ::testing::Values(
        RunCase{"fiveCharacters", std::string("AB CD\0", 6), true, 5},
        RunCase{"fourCharacters", std::string("AB C\0", 5), false, 4},
        RunCase{"fiveSpaces", std::string("     \0", 6), true, 5},
        RunCase{"fourSpaces", std::string("    \0", 5), false, 4},
        RunCase{"oneSpace", std::string(" \0", 2), false, 1},
        RunCase{"noSpace", std::string("ABCDEFGHIJ\0", 11), false, 10},
        RunCase{"leadingSpace", std::string(" lead\0", 6), true, 5},
        RunCase{"trailingSpace", std::string("trail \0", 7), true, 6},
        RunCase{"caseAndSpacesKept", std::string("  MiXed  cAsE  \0", 16), true, 15},
        RunCase{"lowerZBelongsToTheRun", std::string("zz zz\0", 6), true, 5},
        RunCase{"leftBraceEndsTheRun", "Hello world{more words}", true, 11},
        RunCase{"byte128EndsTheRun", "Hello world\x80tail words", true, 11},
        RunCase{"tabEndsTheRun", "first line\tsecond", true, 10},
        RunCase{"lineBreakEndsTheRun", "first line\r\nsecond line", true, 10},
        RunCase{"rejectedRunStillAdvances", std::string("no$good here\0", 13), false, 12},
        RunCase{"hundredRunBytes", hundred + std::string(1, '\0'), true, 100},
        RunCase{"hundredRunBytesRejected", "$" + hundred.substr(1) + std::string(1, '\0'), false, 100},
        RunCase{"hundredAndOneRunBytes", hundred + "x" + std::string(1, '\0'), false, 101},
        RunCase{"hundredAndFiftyRunBytes", plainWords(150) + std::string(1, '\0'), false, 101}),
    [](const auto& p) { return std::string(p.param.name); });

// Byte values that are not run bytes: alone at start they give nothing and leave position
// there; after a run they end it and are not part of the text.
class TerminatorTest : public ExtractTest, public ::testing::WithParamInterface<int> {};

TEST_P(TerminatorTest, IsNoStartAndEndsARun) {
    const char byte = static_cast<char>(GetParam());
    constexpr std::uint32_t start = 0x0400;
    // "after it" would be a message by itself, so a step that skipped the leading byte and went on
    // would be caught as a find.
    memory.put(start, std::string(1, byte) + "after it");
    Outcome out = extractAt(start);
    EXPECT_FALSE(out.found);
    EXPECT_EQ(out.position, start);
    expectReadsExactly(start, start);

    // Written over the first bytes at the same start. "Two words" has nine characters, so the byte
    // under test lies at start + 9.
    memory.put(start, "Two words" + std::string(1, byte) + "after it");
    out = extractAt(start);
    ASSERT_TRUE(out.found);
    EXPECT_EQ(out.text, "Two words");
    EXPECT_EQ(out.position, start + 9);
    expectReadsExactly(start, start + 9);
}

// 31 and 123 are the nearest values on either side of the run bytes 32 to 122.
INSTANTIATE_TEST_SUITE_P(Extraction, TerminatorTest,
                         ::testing::Values(0, 9, 10, 13, 27, 31, 123, 124, 126, 127, 128, 160, 200, 254, 255),
                         [](const auto& p) { return "byte" + std::to_string(p.param); });

enum class Place { first, middle, last };

// Builds an otherwise acceptable text with ch at the given place.
std::string withCharacterAt(char ch, Place place) {
    // Named strings and not bare literals: adding a char to a literal would move a pointer instead
    // of joining text.
    const std::string before = "Some plain";
    const std::string after = " words here";
    switch (place) {
        case Place::first: return ch + before + after;
        case Place::middle: return before + ch + after;
        case Place::last: return before + after + ch;
    }
    // Not reached for the three places; it gives the function a value on the path after the
    // switch.
    return {};
}

std::string placeName(Place place) {
    switch (place) {
        case Place::first: return "First";
        case Place::middle: return "Middle";
        case Place::last: return "Last";
    }
    return {};
}
void PrintTo(Place place, std::ostream* os) { *os << placeName(place); }

std::string characterName(char ch) {
    // Test names may hold only letters, digits and underscores, so '$' becomes "code36". Letters
    // keep their case, which keeps the names for 'A' and 'a' apart.
    if ((ch >= 'a' && ch <= 'z') || (ch >= 'A' && ch <= 'Z') || (ch >= '0' && ch <= '9')) return std::string(1, ch);
    return "code" + std::to_string(static_cast<int>(ch));
}

class CharacterTest : public ExtractTest, public ::testing::WithParamInterface<std::tuple<char, Place>> {
protected:
    // Places the text with a zero after it, so a step that takes the whole run stops at start +
    // text.size(). The text is kept in the member for the tests to compare with.
    Outcome extractWithCharacter() {
        const auto [ch, place] = GetParam();
        text = withCharacterAt(ch, place);
        memory.put(start, text + std::string(1, '\0'));
        return extractAt(start);
    }

    static constexpr std::uint32_t start = 0x8000;
    std::string text;
};

std::string characterCaseName(const ::testing::TestParamInfo<std::tuple<char, Place>>& info) {
    return characterName(std::get<0>(info.param)) + placeName(std::get<1>(info.param));
}

// A class of its own, though it adds nothing: the values of an instantiation belong to a suite,
// and the accepted characters need a different list.
class RejectedCharacterTest : public CharacterTest {};

TEST_P(RejectedCharacterTest, OneOccurrenceAnywhereRejectsTheRun) {
    const Outcome out = extractWithCharacter();
    EXPECT_FALSE(out.found) << text;
    // This holds even when the rejected character comes first: the run is gathered to its end
    // before it is refused, so the next step cannot start in the middle of it.
    EXPECT_EQ(out.position, start + text.size()) << "the whole run is passed over";
}

INSTANTIATE_TEST_SUITE_P(Extraction, RejectedCharacterTest,
                         ::testing::Combine(::testing::Values('$', '^', '%', '_', '&', '#', ':', '+', '-', '@', '"', '*'),
                                            ::testing::Values(Place::first, Place::middle, Place::last)),
                         characterCaseName);

class AcceptedCharacterTest : public CharacterTest {};

TEST_P(AcceptedCharacterTest, PunctuationThatIsNotRejectedIsKept) {
    const Outcome out = extractWithCharacter();
    ASSERT_TRUE(out.found) << text;
    EXPECT_EQ(out.text, text);
    EXPECT_EQ(out.position, start + text.size());
}

// Includes both ends of the digits and of the two letter ranges, so that a range test that is off
// by one shows up.
INSTANTIATE_TEST_SUITE_P(Extraction, AcceptedCharacterTest,
                         ::testing::Combine(::testing::Values('!', '\'', '(', ')', ',', '.', '/', ';', '<', '=', '>', '?',
                                                              '[', ']', '\\', '`', '0', '9', 'A', 'Z', 'a', 'z'),
                                            ::testing::Values(Place::first, Place::middle, Place::last)),
                         characterCaseName);

TEST_F(ExtractTest, EveryOneOfThe79AcceptedCharactersTogetherIsAMessage) {
    const std::string rejected = "$^%_&#:+-@\"*";
    std::string all;
    for (int c = 32; c <= 122; ++c)
        if (rejected.find(static_cast<char>(c)) == std::string::npos) all += static_cast<char>(c);
    // 32 to 122 are 91 values, and 12 of them are rejected. This guards the test's own list before
    // it is used; the one space in it is its first character.
    ASSERT_EQ(all.size(), 79u);
    memory.put(0x10, all + std::string(1, '\0'));
    const Outcome out = extractAt(0x10);
    ASSERT_TRUE(out.found);
    EXPECT_EQ(out.text, all);
}

TEST_F(ExtractTest, CallsShareNothingButPosition) {
    // A long text with spaces, then a short one without: nothing of the first may help the second.
    memory.put(0x100, std::string("Hello there world\0abcdefg\0ab cdef\0", 34));
    Outcome out = extractAt(0x100);
    ASSERT_TRUE(out.found);
    EXPECT_EQ(out.text, "Hello there world");
    // position rests on the byte that ended the run, and stepping over it is the caller's part.
    // The zero is at 0x100 + 17, so this call starts on "abcdefg" at + 18, and the next one on "ab
    // cdef" at + 26.
    out = extractAt(out.position + 1);
    EXPECT_FALSE(out.found);
    EXPECT_EQ(out.position, 0x100u + 25);
    out = extractAt(out.position + 1);
    ASSERT_TRUE(out.found);
    EXPECT_EQ(out.text, "ab cdef");
    EXPECT_EQ(out.startOffset, 0x100 + 26);
}

TEST_F(ExtractTest, ReadsOnlyTheSegmentItIsGiven) {
    memory.put(0x20, std::string("in the top segment\0", 19));
    const Outcome out = extractAt(0x20, 0xFFFF);
    ASSERT_TRUE(out.found);
    // 18 characters and the zero after them, all read from the segment passed in and not from the
    // default one.
    expectReadsExactly(0x20, 0x20 + 18, 0xFFFF);
}

// Long runs, taken step by step as the walk does it: the offsets of the messages found.
struct LongRunCase {
    std::size_t runBytes;
    std::vector<std::pair<std::uint32_t, std::size_t>> found;  // offset from the run's start, length
};
void PrintTo(const LongRunCase& c, std::ostream* os) { *os << c.runBytes << " run bytes"; }

class LongRunTest : public ExtractTest, public ::testing::WithParamInterface<LongRunCase> {};

TEST_P(LongRunTest, IsTakenInPiecesOf101WithOneByteSkippedBetween) {
    const LongRunCase& c = GetParam();
    constexpr std::uint32_t start = 0x3000;
    // The skipped bytes are marked so that a piece starting on one would show it.
    std::string run = plainWords(c.runBytes);
    // The first piece covers indexes 0 to 100 and index 101 is skipped; the next piece starts at
    // 102, so the skipped bytes lie 102 apart.
    for (std::size_t skipped = 101; skipped < run.size(); skipped += 102) run[skipped] = 'Q';
    memory.put(start, run + std::string(1, '\0'));

    // One byte beyond the terminator, so the walk also takes a step that starts on a zero after
    // the run.
    const std::uint32_t end = start + static_cast<std::uint32_t>(c.runBytes) + 1;
    std::vector<std::pair<std::uint32_t, std::string>> found;
    // The increment is what skips the byte a step stopped on. With 107 run bytes the first step
    // drops 0 to 100 and stops on 101; the next starts at 102, finds 5 characters and stops on the
    // zero at 107; the last reads the zero at 108.
    for (std::uint32_t position = start; position <= end; ++position) {
        const Outcome out = extractAt(position);
        if (out.found) found.emplace_back(out.startOffset - start, out.text);
        position = out.position;
    }

    ASSERT_EQ(found.size(), c.found.size());
    for (std::size_t i = 0; i < found.size(); ++i) {
        EXPECT_EQ(found[i].first, c.found[i].first) << "piece " << i;
        EXPECT_EQ(found[i].second, run.substr(c.found[i].first, c.found[i].second)) << "piece " << i;
    }
    // Taken over the whole walk, each offset is read exactly once: no step goes back over bytes an
    // earlier one has read, and none leaves a gap.
    expectReadsExactly(start, end);
}

INSTANTIATE_TEST_SUITE_P(Extraction, LongRunTest,
    ::testing::Values(
        LongRunCase{100, {{0, 100}}},
        LongRunCase{101, {}},
        LongRunCase{102, {}},    // the 102nd byte is skipped, nothing is left
        LongRunCase{106, {}},    // a final piece of 4
        LongRunCase{107, {{102, 5}}},
        LongRunCase{150, {{102, 48}}},
        LongRunCase{203, {}},    // two dropped pieces, the second ends on the terminator
        LongRunCase{250, {{204, 46}}}),
    [](const auto& p) { return "runOf" + std::to_string(p.param.runBytes); });

// A run still open at offset 65535: there is no byte after it.
struct SegmentEndCase {
    const char* name;
    std::uint32_t start;
    std::string bytes;  // placed at start, running to offset 65535
    bool found;
    std::uint32_t position;
};
void PrintTo(const SegmentEndCase& c, std::ostream* os) { *os << c.name; }

class SegmentEndTest : public ExtractTest, public ::testing::WithParamInterface<SegmentEndCase> {};

TEST_P(SegmentEndTest, TestsTheRunSoFarAndReadsNothingOutsideTheSegment) {
    const SegmentEndCase& c = GetParam();
    // Checks the table entry itself: the bytes have to end exactly at offset 65535, or the case
    // would not test the segment's end.
    ASSERT_EQ(c.start + c.bytes.size(), 65536u);
    // Run bytes at offset 0, where a read past the end would land if the offset wrapped.
    memory.put(0, "wrapped around");
    memory.put(c.start, c.bytes);
    const Outcome out = extractAt(c.start);
    EXPECT_EQ(out.found, c.found);
    EXPECT_EQ(out.position, c.position);
    if (c.found) {
        EXPECT_EQ(out.startOffset, c.start);
        EXPECT_EQ(out.text, c.bytes.substr(0, c.position - c.start));
    }
    // The last read is at 65535 whether position ends on that byte or one past it.
    expectReadsExactly(c.start, 65535);
}

// When the run is still open at offset 65535, position becomes 65536 and the run is judged as it
// stands. With 101 bytes it is too long but was read to the end; with 102 it starts at 65434, and
// the step stops on the 102nd byte at 65535.
INSTANTIATE_TEST_SUITE_P(Extraction, SegmentEndTest,
    ::testing::Values(
        SegmentEndCase{"message", 65536 - 11, "Hello world", true, 65536},
        SegmentEndCase{"fiveCharacters", 65536 - 5, "ab cd", true, 65536},
        SegmentEndCase{"fourCharacters", 65536 - 4, "ab c", false, 65536},
        SegmentEndCase{"oneRunByte", 65535, "A", false, 65536},
        SegmentEndCase{"rejected", 65536 - 11, "Hello@world", false, 65536},
        SegmentEndCase{"noSpace", 65536 - 10, "HelloWorld", false, 65536},
        SegmentEndCase{"hundredRunBytes", 65536 - 100, plainWords(100), true, 65536},
        SegmentEndCase{"hundredAndOneRunBytes", 65536 - 101, plainWords(101), false, 65536},
        SegmentEndCase{"hundredAndTwoRunBytes", 65536 - 102, plainWords(102), false, 65535},  // stops on the 102nd
        SegmentEndCase{"terminatorAtTheEnd", 65536 - 12, std::string("Hello world\0", 12), true, 65535},
        SegmentEndCase{"terminatorAlone", 65535, std::string(1, '\0'), false, 65535}),
    [](const auto& p) { return std::string(p.param.name); });

// The walk's steps that start no message, taken in one call: bytes outside the run bytes,
// and runs that are no message (short, rejected, without a space, too long) with the bytes
// each step reads; it stops before the step of a message.
struct WalkCase {
    const char* name;
    std::uint32_t start;
    std::string bytes;  // placed at start; zeros around them
    // The most steps the call may take; steps is how many it took before it stopped.
    std::uint32_t count;
    std::uint32_t steps;
    // Where the following step would start, or where the message starts if one was found. It can
    // pass the end of the segment: a run open at 65535 leaves position at 65536, and the step over
    // it makes 65537.
    std::uint32_t next;
    std::string message;  // the message found at next, if any
    // For a message this includes the byte after it, since the run has to be seen to end.
    std::uint32_t lastRead;
};
void PrintTo(const WalkCase& c, std::ostream* os) { *os << c.name; }

class MessageStepsTest : public ExtractTest, public ::testing::WithParamInterface<WalkCase> {};

TEST_P(MessageStepsTest, TakesTheStepsThatStartNoMessageAndStopsBeforeAMessage) {
    const WalkCase& c = GetParam();
    memory.put(0, "wrapped around");
    memory.put(c.start, c.bytes);
    SegmentCopy copy(memory.bytes.data());
    // The loops over readByte, then a SegmentCopy's own.
    for (MemoryReader* reader : {static_cast<MemoryReader*>(&memory), static_cast<MemoryReader*>(&copy)}) {
        FoundMessage found;
        std::uint32_t next = 0;
        EXPECT_EQ(reader->findMessage(searchedSegment, c.start, c.count, found, next), c.steps);
        EXPECT_EQ(next, c.next);
        // Fewer steps than allowed has two causes, a message or the end of the segment; next being
        // inside the segment tells them apart.
        const bool reported = c.steps < c.count && next < segmentSize;
        EXPECT_EQ(reported, !c.message.empty());
        if (reported) {
            EXPECT_EQ(found.startOffset, c.next);
            EXPECT_EQ(std::string(found.chars, found.length), c.message);
        }
        // Only FakeMemory keeps a log of reads, so the copy is held to its results alone.
        if (reader == &memory) expectReadsExactly(c.start, c.lastRead);
    }
}

// In shortRunsEachOneStep, "ab" and its zero take the walk to 0x103, "abcd" and its zero to 0x108,
// and the zero there to 0x109: three steps. In tooLongThenAShortRun the first step stops on the
// 102nd byte at 0x165, the second takes the one byte left at 0x166 and its zero, and next is
// 0x168. A walk that uses up its count reads nothing at next.
INSTANTIATE_TEST_SUITE_P(Walk, MessageStepsTest,
    ::testing::Values(
        WalkCase{"bytesOutside", 0x100, "", 3, 3, 0x103, "", 0x102},
        WalkCase{"shortRunsEachOneStep", 0x100, std::string("ab\0", 3) + "abcd", 3, 3, 0x109, "", 0x108},
        WalkCase{"messageAfterAByteOutside", 0x100, std::string("\0", 1) + "ab cd", 4, 1, 0x101, "ab cd", 0x106},
        WalkCase{"messageFirst", 0x100, "hello world", 4, 0, 0x100, "hello world", 0x10B},
        WalkCase{"runsThatAreNoMessageEachOneStep", 0x100, std::string("abcdefg\0ab@cd ef\0", 17) + "ab cd", 5, 2,
                 0x111, "ab cd", 0x116},
        WalkCase{"tooLongThenAShortRun", 0x100, plainWords(103), 2, 2, 0x168, "", 0x167},
        WalkCase{"longestMessage", 0x100, plainWords(100), 2, 0, 0x100, plainWords(100), 0x164},
        WalkCase{"lastRunByteStartsARun", 0x100, "\x1f{zz zz", 4, 2, 0x102, "zz zz", 0x107},
        WalkCase{"countReached", 0x100, "", 2, 2, 0x102, "", 0x101},
        WalkCase{"shortRunAtTheEnd", 65534, "xy", 5, 1, 65537, "", 65535},
        WalkCase{"messageAtTheEnd", 65531, "ab cd", 5, 0, 65531, "ab cd", 65535},
        WalkCase{"noMessageToTheEnd", 65531, "abcde", 5, 1, 65537, "", 65535},
        WalkCase{"tooLongToTheEnd", 65536 - 101, plainWords(101), 3, 1, 65537, "", 65535},
        WalkCase{"cutAtTheEnd", 65536 - 102, plainWords(102), 3, 1, 65536, "", 65535},
        WalkCase{"bytesOutsideToTheEnd", 65533, "", 9, 3, 65536, "", 65535}),
    [](const auto& p) { return std::string(p.param.name); });

}  // namespace
}  // namespace quenlix
