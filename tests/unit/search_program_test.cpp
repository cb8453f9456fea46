/*
 * Runs the search over a fake memory with a test device in place of screen, keyboard and clock,
 * and compares the screens the device kept with model screens. A test places texts at chosen
 * offsets and queues keys; SearchRun then draws through the Console to the device, which keeps a
 * copy of the screen at key polls and at waits for a key. Some tests go through a whole
 * runSequence, while others call one part of it, after startProgram where they compare screens.
 * Two counts in the run decide what is expected: the position of the walk, and the step count that
 * chooses the glyph in row 1.
 */
#include "search/search_program.hpp"

#include <gtest/gtest.h>

#include <iterator>
#include <ostream>
#include <string>
#include <vector>

#include "support/fake_memory.hpp"
#include "support/screen_file.hpp"
#include "support/test_device.hpp"

namespace quenlix {
namespace {

using support::colouredAs;
using support::FakeMemory;
using support::modelScreen;
using support::ModelScreen;
using support::padded;
using support::plainWords;
using support::programWords;
using support::rowColours;
using support::rowText;
using support::TestDevice;

// Compares every row of the screen, text and colour, with the model's.
void expectScreen(const Screen& screen, const ModelScreen& model, const std::string& what) {
    // Screen rows count from 1 and the model's vectors from 0, so row 5 is compared with text[4].
    // EXPECT rather than ASSERT lets one failure list all the rows that differ.
    for (int r = 1; r <= screenRows; ++r) {
        const auto index = static_cast<std::size_t>(r - 1);
        EXPECT_EQ(rowText(screen, r), model.text[index]) << what << ", row " << r;
        EXPECT_EQ(rowColours(screen, r), model.colours[index]) << what << ", row " << r;
    }
}

// The rows are empty in colour as well as in text, so a colour left behind by an earlier screen
// fails the comparison too.
ModelScreen blankScreen() {
    return {std::vector<std::string>(screenRows, padded("")),
            std::vector<std::string>(screenRows, colouredAs("", '0'))};
}

// The screen that waits at the report of text at offsetHex, with glyph in row 1.
ModelScreen reportScreen(const char* program, const std::string& offsetHex, const std::string& text, bool first = false,
                         const std::string& glyph = "") {
    // offsetHex is the text expected on the screen, without leading zeros: offset 0x000A is given
    // as "A" and offset 0 as "0".
    return modelScreen("report", program, {{{"offset", offsetHex}, {"text", text}, {"glyph", glyph}}, {}, first});
}

// The search screen between reports, with glyph in row 1.
ModelScreen searchScreen(const char* program, const std::string& glyph = "") {
    return modelScreen("header", program, {{{"glyph", glyph}}, {}, false});
}

// The segment is written out here instead of being taken from the profile, so the tests check
// which segment a profile's walk reads.
struct Program {
    const char* name;
    const ScanProfile* profile;
    std::uint16_t segment;
};

const Program quenlow{"quenlow", &quenlowProfile, 0xFFFF};
const Program quenchip{"quenchip", &quenchipProfile, 0xF000};

class SearchTest : public ::testing::Test {
protected:
    // The display as the run sets it up before the title.
    void startProgram() {
        // Whole runs record mode 8 without this call, so only tests that call a part of the run
        // directly need it.
        console.setScreenMode(8);
        console.clearScreen();
    }
    void expectCursor(int row, int column) const {
        EXPECT_EQ(console.cursorRow(), row);
        EXPECT_EQ(console.cursorColumn(), column);
    }

    // Members are built in the order they are declared. The console is built from device, and run
    // from console and memory, so this order must stay.
    TestDevice device;
    Console console{device};
    FakeMemory memory;  // zero bytes: every text placed in it ends at a zero byte
    SearchRun run{console, memory};
};

class ProgramTest : public SearchTest, public ::testing::WithParamInterface<Program> {
protected:
    const Program& program() const { return GetParam(); }
    const ScanProfile& profile() const { return *GetParam().profile; }
    // Decided from the program's words and not from its name, so the expected cursor row follows
    // the text that is really shown.
    bool hasNote() const { return !programWords(GetParam().name)["note"].empty(); }

    ModelScreen titleScreen(int titleColour, int clockColour) const {
        return modelScreen("title", GetParam().name, {{}, {{"title", titleColour}, {"clock", clockColour}}});
    }
};

// GoogleTest finds this overload by the argument's type and prints the name in a failure message,
// where it would otherwise print raw bytes.
void PrintTo(const Program& p, std::ostream* os) { *os << p.name; }

// The result becomes part of the test's name, so it must be unique and hold only letters, digits
// and underscores.
std::string programName(const ::testing::TestParamInfo<Program>& info) { return info.param.name; }

INSTANTIATE_TEST_SUITE_P(Search, ProgramTest, ::testing::Values(quenlow, quenchip), programName);

TEST_P(ProgramTest, TitlePassesFlashTheTitleLineAndFollowTheClockBelowIt) {
    // One pass per clock reading; the key comes at the sixth poll.
    const struct {
        std::uint32_t hundredths;
        int titleColour;  // from the fixed random sequence
        // The seconds are rounded to the nearest whole number, halves to the even one, then taken
        // modulo 15, plus 1. So 1550 is 15.50 s, rounds to 16, leaves 1 and gives colour 2. The
        // result lies between 1 and 15, which keeps colour 0 out.
        int clockColour;
    } passes[] = {
        {8639950, 10, 1},  // 86399.50 s rounds to a whole day: 86400 mod 15 = 0
        {50, 8, 1},        // 0.50 s rounds down to the even 0
        {150, 9, 3},       // 1.50 s rounds up to the even 2
        {250, 5, 3},       // 2.50 s rounds down to the even 2
        {8639949, 5, 15},  // 86399 mod 15 = 14
        {1550, 11, 2},     // 15.50 s: 16 mod 15 = 1
    };
    for (const auto& pass : passes) device.clockScript.push_back(pass.hundredths);
    device.keyAtPoll(6, 'x');
    startProgram();
    run.showTitleScreen(profile());

    // This must be an ASSERT, because the loop below indexes six screens.
    ASSERT_EQ(device.pollScreens.size(), 6u);
    // One reading for each pass; a second reading within a pass would use up the script early and
    // shift the later colours.
    EXPECT_EQ(device.clockReads, 6);
    for (std::size_t i = 0; i < 6; ++i)
        expectScreen(device.pollScreens[i], titleScreen(passes[i].titleColour, passes[i].clockColour),
                     "pass " + std::to_string(i + 1));
    // The keystroke that ends the title also clears the screen and puts the cursor back in the top
    // left corner.
    expectScreen(device.shown(), blankScreen(), "after the title");
    expectCursor(1, 1);
}

TEST_P(ProgramTest, AKeyAlreadyWaitingEndsTheTitleAfterOneWholePass) {
    // The key is there before anything is drawn. The title must still draw one full pass before
    // its first poll, so the screen kept at that poll is complete.
    device.queueKey(' ');
    // 42 modulo 15 is 12, and adding 1 gives 13.
    device.clock = ClockTime{4200};  // 42 s: colour 13
    startProgram();
    run.showTitleScreen(profile());
    EXPECT_EQ(device.polls, 1);
    ASSERT_EQ(device.pollScreens.size(), 1u);
    expectScreen(device.pollScreens[0], titleScreen(10, 13), "the only pass");
    expectScreen(device.shown(), blankScreen(), "after the title");
    EXPECT_TRUE(device.keys.empty());
}

TEST_P(ProgramTest, AKeyTypedDuringAPassIsTakenOnlyWhenThePassIsDone) {
    // The key arrives at the third clock reading, in the middle of the third pass. The poll comes
    // after the drawing, so the third poll takes the key and the pass is shown whole.
    device.onClock = [](TestDevice& d) {
        if (d.clockReads == 3) d.queueKey('m');
    };
    startProgram();
    run.showTitleScreen(profile());
    EXPECT_EQ(device.polls, 3);
    ASSERT_EQ(device.pollScreens.size(), 3u);
    // 9 is the third title colour of the fixed sequence, as in the test of six passes above.
    expectScreen(device.pollScreens[2], titleScreen(9, 1), "the pass the key came in");
    EXPECT_TRUE(device.keys.empty());
}

TEST_P(ProgramTest, HeaderShowsTheSearchingLineAndNoteAndStartsTheWalkAtZero) {
    startProgram();
    // A position left from elsewhere, so that the check for 0 below proves the header resets it.
    run.position = 777;
    run.showSearchHeader(profile());
    expectScreen(device.shown(), modelScreen("header", program().name, {{{"glyph", ""}}, {}, true}), "header");
    // The note moves the place where the cursor ends three rows down, from row 4 to row 7.
    if (hasNote()) {
        expectCursor(7, 1);
    } else {
        expectCursor(4, 1);
    }
    EXPECT_EQ(console.foreground(), 15);
    EXPECT_EQ(run.position, 0u);
    EXPECT_EQ(run.segment, program().segment);
}

TEST_P(ProgramTest, ARunThatFindsNothingEndsOnTheCompletionScreenWithStatus0) {
    device.queueKey('x');  // no report, so a key wait would end the test
    EXPECT_EQ(run.runSequence(profile()), 0);
    // Mode 8 serves the title and the search, and mode 0 the completion screen; no other change of
    // mode is allowed.
    EXPECT_EQ(device.modes, (std::vector<int>{8, 0}));
    EXPECT_EQ(device.shown().mode, 0);
    EXPECT_EQ(device.polls, 1);
    EXPECT_TRUE(device.waitScreens.empty());
    const ModelScreen completion = modelScreen("completion", program().name);
    expectScreen(device.shown(), completion, "completion");
    expectCursor(completion.cursorRow, completion.cursorColumn);
}

TEST_P(ProgramTest, TheWalkReadsEveryOffsetOnceInOrderAndReportsEachMessage) {
    memory.put(0x0000, "First words");
    // 150 characters are more than one message can hold, so the run is cut and only its last piece
    // is reported: 0x100 + 102 is 0x166, with the remaining 48 characters.
    const std::string longRun = plainWords(150);
    memory.put(0x0100, longRun);  // the final piece begins at 0x100 + 102
    // The dollar sign keeps the whole text from being reported, including the words after it, so
    // offset 0x400 is missing from the expected list.
    memory.put(0x0400, "rejected$ words");
    // Control bytes end a message. The first line has 8 characters and two control bytes follow,
    // so the second begins at 0x500 + 10, which is 0x50A.
    memory.put(0x0500, "Line one\r\nLine two\t");
    // Bytes from 0x80 up are not text here, so the message begins one byte later, at 0x7001.
    memory.put(0x7000, "\x80Hello there\xFF");
    // Ten characters from 0xFFF6 reach exactly 0x10000, so no byte inside the segment ends this
    // message, yet it must be reported.
    memory.put(0xFFF6, "Tail words");  // still open at the segment's end
    const struct {
        const char* hex;
        std::string text;
    } expected[] = {{"0", "First words"}, {"166", longRun.substr(102)}, {"500", "Line one"},
                    {"50A", "Line two"},  {"7001", "Hello there"},      {"FFF6", "Tail words"}};

    // This key ends the title; the report pauses are answered by the device itself.
    device.queueKey('x');
    device.answerEveryWait = true;
    EXPECT_EQ(run.runSequence(profile()), 0);

    ASSERT_EQ(memory.reads.size(), 65536u);
    // A message's bytes are read once by the extraction, and the walk goes on behind them. ASSERT
    // stops at the first wrong read, where EXPECT could print thousands of failures.
    for (std::size_t i = 0; i < memory.reads.size(); ++i) {
        ASSERT_EQ(memory.reads[i].offset, i);
        ASSERT_EQ(memory.reads[i].segment, program().segment);
    }
    ASSERT_EQ(device.waitScreens.size(), std::size(expected));
    for (std::size_t i = 0; i < std::size(expected); ++i) {
        const Screen& report = device.waitScreens[i];
        const ModelScreen model = reportScreen(program().name, expected[i].hex, expected[i].text);
        // Only these two rows are compared, because the model is built without a glyph, while row
        // 1 depends on the step at which the text was found.
        EXPECT_EQ(rowText(report, 5), model.text[4]) << "report " << i;
        EXPECT_EQ(rowText(report, 9), model.text[8]) << "report " << i;
    }
    EXPECT_EQ(device.modes, (std::vector<int>{8, 0}));
}

// One report, drawn by a scan step at offset in quenchip's walk.
struct ReportCase {
    const char* name;
    std::uint16_t offset;
    std::string text;
    const char* offsetHex;
};

void PrintTo(const ReportCase& c, std::ostream* os) { *os << c.name; }

class ReportTest : public SearchTest, public ::testing::WithParamInterface<ReportCase> {};

TEST_P(ReportTest, ShowsWhereTheTextIsTheTextAndItsLengthThenRedrawsTheSearchLine) {
    const ReportCase& c = GetParam();
    startProgram();
    run.showSearchHeader(quenchipProfile);
    memory.put(c.offset, c.text);
    // Setting the position directly lets a single step find the text, without walking there first.
    run.position = c.offset;
    device.queueKey('k');
    run.scanStep(quenchipProfile, run.position);

    ASSERT_EQ(device.waitScreens.size(), 1u);
    expectScreen(device.waitScreens[0], reportScreen("quenchip", c.offsetHex, c.text), "report");

    expectScreen(device.shown(), searchScreen("quenchip"), "after the keystroke");
    expectCursor(4, 1);
    EXPECT_EQ(console.foreground(), 15);
    // The position stays on the byte after the text, and the caller's loop steps past it. For the
    // text at 0xFFFA this is 0xFFFA + 6 = 0x10000, so the position needs more than 16 bits.
    EXPECT_EQ(run.position, c.offset + c.text.size()) << "left where the extraction put it";
    EXPECT_TRUE(device.keys.empty());
}

// The lengths 79, 80 and 81 lie on both sides of 80, and 100 is the longest a message can be.
INSTANTIATE_TEST_SUITE_P(Search, ReportTest,
    ::testing::Values(
        ReportCase{"shortestAtOffset0", 0x0000, "ab cd", "0"},
        ReportCase{"twelveAtOffset10", 0x000A, "Hello, world", "A"},
        ReportCase{"leadingSpace", 0x1234, " starts with a space", "1234"},
        ReportCase{"seventyNine", 0x0100, plainWords(79), "100"},
        ReportCase{"eighty", 0x0200, plainWords(80), "200"},
        ReportCase{"eightyOne", 0x0300, plainWords(81), "300"},
        ReportCase{"hundred", 0xABCD, plainWords(100), "ABCD"},
        ReportCase{"atTheSegmentsEnd", 0xFFFA, "ab cde", "FFFA"}),
    [](const auto& p) { return std::string(p.param.name); });

TEST_F(SearchTest, TheQuenlowNoteStaysOnRow6InTheFirstReportOnly) {
    memory.put(100, "First message");
    memory.put(200, "Second message");
    device.queueKey('x');
    device.answerEveryWait = true;
    run.runSequence(quenlowProfile);
    ASSERT_EQ(device.waitScreens.size(), 2u);

    // Step 101 finds the first message, 90 being the last glyph step; the second is step 188.
    expectScreen(device.waitScreens[0], reportScreen("quenlow", "64", "First message", true, "-"), "first report");
    // The first text has 13 characters and takes one step together with its zero, so step 102
    // starts at offset 114 and offset 200 is step 102 + 86 = 188. The glyph still showing is the
    // slash of step 180.
    expectScreen(device.waitScreens[1], reportScreen("quenlow", "C8", "Second message", false, "/"), "second report");
}

TEST_F(SearchTest, TheGlyphTurnsEvery30StepsAndRestartsAfter269) {
    startProgram();
    run.showSearchHeader(quenchipProfile);
    // Glyphs fall on the counts 30, 60 and so on up to 240, and the count goes from 269 back to 1.
    // The second turn's first glyph is therefore step 269 + 30 = 299, and the third's is 538 + 30
    // = 568.
    const struct {
        int step;
        const char* glyph;
    } glyphSteps[] = {{30, "|"},  {60, "/"},   {90, "-"},  {120, "\\"}, {150, "|"}, {180, "/"},
                      {210, "-"}, {240, "\\"}, {299, "|"}, {329, "/"},  {359, "-"}, {389, "\\"},
                      {419, "|"}, {449, "/"},  {479, "-"}, {509, "\\"}, {568, "|"}, {598, "/"}};
    std::string shown;  // nothing before the first glyph step
    std::size_t next = 0;
    for (int step = 1; step <= 600; ++step) {
        run.scanStep(quenchipProfile, run.position);
        // scanStep leaves the position on the byte it looked at when it finds nothing, so the test
        // advances it as the walk would.
        ++run.position;
        // On steps not in the table, shown keeps its value, so the checks below also prove that a
        // glyph stays until the next one.
        if (next < std::size(glyphSteps) && glyphSteps[next].step == step) shown = glyphSteps[next++].glyph;
        ASSERT_EQ(rowText(device.shown(), 1), padded(shown)) << "step " << step;
        ASSERT_EQ(rowColours(device.shown(), 1), colouredAs(shown, 'F')) << "step " << step;
        // A step that finds nothing leaves the cursor on row 3, whereas the header and a report
        // leave it on row 4.
        ASSERT_EQ(console.cursorRow(), 3) << "step " << step;
        ASSERT_EQ(console.cursorColumn(), 1) << "step " << step;
        if (step == 269) {
            EXPECT_EQ(run.spinnerCount.value(), 269);
        }
        if (step == 270) {
            EXPECT_EQ(run.spinnerCount.value(), 1) << "270 is never kept";
        }
    }
    expectScreen(device.shown(), searchScreen("quenchip", "/"), "after 600 steps");
}

// Counts, at each present, the bytes read so far.
class ReadsAtPresent final : public support::NullDevice {
public:
    // Only a reference is kept, so the memory must outlive the device; the test declares it first.
    explicit ReadsAtPresent(const FakeMemory& memory) : memory_(memory) {}
    void present(const Screen&, const ScreenChanges&) override { readsAt.push_back(memory_.reads.size()); }

    std::vector<std::size_t> readsAt;

private:
    const FakeMemory& memory_;
};

TEST(WalkPacingTest, EachGlyphIsShownWithin4096StepsOfItsOwn) {
    // Zeros: every step reads one byte, so a glyph's step is the count of bytes read by it.
    FakeMemory memory;
    ReadsAtPresent device(memory);
    Console console(device);
    SearchRun run(console, memory);
    run.showSearchHeader(quenchipProfile);
    // Drops what the header presented, so that only the walk's own presents are counted.
    device.readsAt.clear();
    run.scanSteps(quenchipProfile, run.position, segmentSize);
    std::vector<std::size_t> glyphSteps;
    // Repeats the run's count: 1 to 269, then 1 again, with eight glyphs in each full turn.
    for (std::size_t step = 1, count = 1; step <= segmentSize; ++step, count = count % 269 + 1)
        if (count % 30 == 0 && count <= 240) glyphSteps.push_back(step);
    // Equal sizes mean that each glyph gets a present of its own and that nothing else is
    // presented during the walk.
    ASSERT_EQ(device.readsAt.size(), glyphSteps.size());
    for (std::size_t i = 0; i < glyphSteps.size(); ++i) {
        // A present may come after the glyph's step, by 4096 steps at most, but not before it.
        EXPECT_GE(device.readsAt[i], glyphSteps[i]) << "glyph " << i;
        EXPECT_LE(device.readsAt[i], glyphSteps[i] + 4096) << "glyph " << i;
    }
}

TEST_F(SearchTest, TheGlyphOfAStepThatFindsAMessageStaysDuringItsReport) {
    // Steps count steps, not offsets: each message is one step, its text and the zero after it.
    struct Report {
        int step;
        const char* glyph;
    };
    const Report reports[] = {
        {30, "|"},    // a message on the bar's own step
        {35, ""},     // the report before cleared the glyph
        {65, "/"},    // the slash of step 60, which found nothing
        {240, "\\"},  // a message on the turn's last glyph
        {305, "|"},   // the bar of step 299, 59 steps after the backslash, none between
    };
    const std::string text = "Hello world";
    std::uint32_t extraOffsets = 0;
    for (const Report& r : reports) {
        // Step 1 looks at offset 0, so without messages step n is offset n - 1. Each earlier
        // message adds its 11 characters: step 30 is offset 29, step 35 is 34 + 11 = 45, and step
        // 65 is 64 + 22 = 86.
        memory.put(static_cast<std::uint32_t>(r.step - 1) + extraOffsets, text);
        // The zero after the text is not added, since it is covered by the one offset that any
        // step advances.
        extraOffsets += static_cast<std::uint32_t>(text.size());
    }
    device.queueKey('x');
    device.answerEveryWait = true;
    run.runSequence(quenchipProfile);
    ASSERT_EQ(device.waitScreens.size(), std::size(reports));
    for (std::size_t i = 0; i < std::size(reports); ++i) {
        EXPECT_EQ(rowText(device.waitScreens[i], 1), padded(reports[i].glyph)) << "step " << reports[i].step;
        EXPECT_EQ(rowColours(device.waitScreens[i], 1), colouredAs(reports[i].glyph, 'F'))
            << "step " << reports[i].step;
    }
}

// Keys queued before the run: the title takes exactly one whole keystroke, the rest
// answer the report pauses in turn.
struct QueuedKeysCase {
    const char* name;
    std::vector<Key> keys;
    // The first key goes to the title, so of three keys two are left for the two pauses and this
    // is 0; with one key it is 2.
    int waitsWithoutAKey;  // of the two report pauses
};

void PrintTo(const QueuedKeysCase& c, std::ostream* os) { *os << c.name; }

class QueuedKeysTest : public SearchTest, public ::testing::WithParamInterface<QueuedKeysCase> {};

TEST_P(QueuedKeysTest, TheTitleTakesOneKeystrokeAndThePausesTheRest) {
    for (const Key& key : GetParam().keys) device.keys.push_back(key);
    // 13 characters from 0x10 end before 0x1D, so zero bytes separate this text from the one at
    // 0x20 and there are two reports.
    memory.put(0x10, "First message");
    memory.put(0x20, "Second message");
    device.answerEveryWait = true;
    run.runSequence(quenchipProfile);
    EXPECT_EQ(device.polls, 1);
    EXPECT_EQ(device.waitScreens.size(), 2u);
    // Counts the pauses that found no queued key and were answered by the device.
    EXPECT_EQ(device.answeredWaits, GetParam().waitsWithoutAKey);
    EXPECT_TRUE(device.keys.empty());
}

constexpr Key plainKey(char ch) { return Key{{ch, 0}, 1}; }
// Such a key is two codes, a zero and then the scan code, and must be taken as one keystroke. If
// the title took only the zero, the scan code would answer the first pause, and the case
// twoCodeKeyEndsTheTitle would count 0 waits without a key instead of 1.
constexpr Key keyWithoutCharacter(char scanCode) { return Key{{0, scanCode}, 2}; }

INSTANTIATE_TEST_SUITE_P(Search, QueuedKeysTest,
    ::testing::Values(
        QueuedKeysCase{"one", {plainKey('a')}, 2},
        QueuedKeysCase{"two", {plainKey('a'), plainKey('b')}, 1},
        QueuedKeysCase{"three", {plainKey('a'), plainKey('b'), plainKey('c')}, 0},
        QueuedKeysCase{"twoCodeKeyEndsTheTitle", {keyWithoutCharacter(0x3B), plainKey('b')}, 1},
        QueuedKeysCase{"twoCodeKeyEndsAPause", {plainKey('a'), keyWithoutCharacter(0x48)}, 1}),
    [](const auto& p) { return std::string(p.param.name); });

}  // namespace
}  // namespace quenlix
