/*
 * Checks how command lines become options and what the help text says. One parameterised test runs
 * a table of argument lists through parseOptions and compares either the error message or the
 * parsed values. The usage tests call usageText directly and cut its result into lines where they
 * need them. The last test joins both halves: it feeds the commands printed in the help back into
 * parseOptions, so the two must change together when an option is renamed.
 */
#include "terminal/options.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <ostream>
#include <string>
#include <vector>

namespace quenlix {
namespace {

// One row of the table. When usageError is set the test compares nothing else, so the other
// expected values of such a row have no effect.
struct OptionsCase {
    const char* name;
    std::vector<const char*> arguments;
    Action action;
    bool list;
    MemorySource source;
    std::string path;
    std::string usageError;  // empty: none
};
void PrintTo(const OptionsCase& c, std::ostream* os) { *os << c.name; }

class OptionsTest : public ::testing::TestWithParam<OptionsCase> {};

TEST_P(OptionsTest, ReadsTheCommandLine) {
    const OptionsCase& c = GetParam();
    // The program name comes first, so the count passed is one more than the case's arguments. No
    // null pointer follows the last word, unlike in main's argv: the parser has the count alone to
    // stop by.
    std::vector<const char*> argv{"quenchip"};
    argv.insert(argv.end(), c.arguments.begin(), c.arguments.end());
    // Copied before the call, because parseOptions gets a pointer to the vector's own storage and
    // could reorder it, as GNU getopt_long may do with its arguments. The comparison is of
    // pointers, not of the text they point to.
    const std::vector<const char*> given = argv;
    const Options options = parseOptions(static_cast<int>(argv.size()), argv.data());
    EXPECT_EQ(argv, given) << "the caller's words are left in their order";
    EXPECT_EQ(options.usageError, c.usageError);
    if (!c.usageError.empty()) return;
    EXPECT_EQ(options.action, c.action);
    EXPECT_EQ(options.list, c.list);
    EXPECT_EQ(options.source, c.source);
    EXPECT_EQ(options.path, c.path);
}

constexpr auto run = Action::run;
constexpr auto machine = MemorySource::machine;
const std::string oneSource = "give one memory source only: --image FILE or --rom FILE";
const std::string fileOptions = ": give a ROM image as --rom FILE, a memory dump as --image FILE";

// Some rows fix less obvious rules: --ver is enough for --version, but --images is not taken for
// --image; the word after --rom is its file even when it looks like an option; -lV applies both
// letters, so list is true although the action is version; in -lx the message names -x alone; a
// second source is refused even when it repeats the same option; an unknown option after --help is
// still an error.
INSTANTIATE_TEST_SUITE_P(
    Cases, OptionsTest,
    ::testing::Values(
        OptionsCase{"none", {}, run, false, machine, "", ""},
        OptionsCase{"image", {"--image", "dump.bin"}, run, false, MemorySource::image, "dump.bin", ""},
        OptionsCase{"rom", {"--rom", "bios.bin"}, run, false, MemorySource::rom, "bios.bin", ""},
        OptionsCase{"image_with_equals", {"--image=dump.bin"}, run, false, MemorySource::image, "dump.bin", ""},
        OptionsCase{"rom_takes_any_word_as_its_file", {"--rom", "--help"}, run, false, MemorySource::rom, "--help", ""},
        OptionsCase{"list_long_and_short", {"--list", "-l"}, run, true, machine, "", ""},
        OptionsCase{"list_after_its_source", {"--rom", "bios.bin", "--list"}, run, true, MemorySource::rom, "bios.bin", ""},
        OptionsCase{"short_options_together", {"-lV"}, Action::version, true, machine, "", ""},
        OptionsCase{"help", {"--help"}, Action::help, false, machine, "", ""},
        OptionsCase{"help_short", {"-h"}, Action::help, false, machine, "", ""},
        OptionsCase{"version", {"--version"}, Action::version, false, machine, "", ""},
        OptionsCase{"version_short", {"-V"}, Action::version, false, machine, "", ""},
        OptionsCase{"a_long_option_shortened", {"--ver"}, Action::version, false, machine, "", ""},
        OptionsCase{"help_wins_over_version", {"--version", "--help"}, Action::help, false, machine, "", ""},
        OptionsCase{"double_dash_alone", {"--list", "--"}, run, true, machine, "", ""},
        OptionsCase{"double_dash_ends_the_options", {"--", "--list"}, run, false, machine, "",
                    "unknown argument \"--list\"" + fileOptions},
        OptionsCase{"unknown_long_option", {"--images", "x"}, run, false, machine, "", "unknown argument \"--images\""},
        OptionsCase{"unknown_long_option_with_value", {"--bogus=3"}, run, false, machine, "", "unknown argument \"--bogus\""},
        OptionsCase{"unknown_short_option", {"-x"}, run, false, machine, "", "unknown argument \"-x\""},
        OptionsCase{"unknown_short_option_after_a_known_one", {"-lx"}, run, false, machine, "", "unknown argument \"-x\""},
        OptionsCase{"value_for_an_option_without_one", {"--list=yes"}, run, false, machine, "", "--list takes no value"},
        OptionsCase{"bare_word", {"dump.bin"}, run, false, machine, "", "unknown argument \"dump.bin\"" + fileOptions},
        OptionsCase{"bare_word_after_options", {"-l", "bios.bin"}, run, false, machine, "",
                    "unknown argument \"bios.bin\"" + fileOptions},
        OptionsCase{"no_name_before_equals", {"--=x"}, run, false, machine, "",
                    "unknown argument \"--=x\": it names no option"},
        OptionsCase{"nothing_around_equals", {"--="}, run, false, machine, "", "unknown argument \"--=\": it names no option"},
        OptionsCase{"rom_without_file", {"--rom"}, run, false, machine, "", "--rom needs a FILE"},
        OptionsCase{"image_with_empty_equals", {"--image="}, run, false, machine, "", "--image needs a FILE"},
        OptionsCase{"image_with_empty_file", {"--image", ""}, run, false, machine, "", "--image needs a FILE"},
        OptionsCase{"two_sources", {"--rom", "a", "--rom", "b"}, run, false, machine, "", oneSource},
        OptionsCase{"help_then_unknown", {"--help", "--bogus"}, run, false, machine, "", "unknown argument \"--bogus\""}),
    [](const ::testing::TestParamInfo<OptionsCase>& param) { return std::string(param.param.name); });

// The lines of text, without their line ends.
std::vector<std::string> linesOf(const std::string& text) {
    std::vector<std::string> lines;
    // A line end closes a line and opens none, so "a\n\nb\n" gives "a", "" and "b", and an empty
    // text gives no lines.
    for (std::size_t start = 0; start < text.size();) {
        const std::size_t end = text.find('\n', start);
        // Without a final line end, end is npos and the count becomes huge; substr then stops at
        // the end of the text.
        lines.push_back(text.substr(start, end - start));
        start = end == std::string::npos ? text.size() : end + 1;
    }
    return lines;
}

// What --help prints must fit a terminal of 80 columns, whatever the program describes,
// and end with where to report problems: the repository's tracker when the build was
// given its address, else the README's section.
TEST(UsageTextTest, FitsEightyColumnsAndEndsWithWhereToReportProblems) {
    // Forty words of 8 or 9 characters with their spaces, 350 in all, so the description cannot
    // fit unless it is broken over several lines.
    std::string many;
    for (int i = 0; i < 40; ++i) many += " memory" + std::to_string(i);
    const struct {
        const char* projectUrl;
        std::vector<std::string> last;
    } cases[] = {
        {"https://forge.invalid/quenlix/quenlix",
         {"Report problems in the issue tracker of the project's repository:",
          "https://forge.invalid/quenlix/quenlix"}},
        {"", {"To report a problem, see \"Reporting problems\" in the README that comes with", "Quenlix."}},
    };
    for (const auto& c : cases) {
        for (const std::string& described : {std::string("segment F000, the ROM BIOS"), "the words of" + many}) {
            const std::string text = usageText("quenlow", described.c_str(), 0xFFFF, c.projectUrl);
            ASSERT_FALSE(text.empty());
            EXPECT_EQ(text.back(), '\n');
            const std::vector<std::string> lines = linesOf(text);
            for (const std::string& line : lines) EXPECT_LE(line.size(), 80u) << line;
            // With fewer lines than expected, the subtraction below would step before the first
            // line.
            ASSERT_GE(lines.size(), c.last.size());
            EXPECT_EQ(std::vector<std::string>(lines.end() - static_cast<std::ptrdiff_t>(c.last.size()), lines.end()),
                      c.last);
        }
    }
}

// Each source is said to be read as far as the program reads it: a dump up to the
// segment's end, of a ROM the part that the segment reaches.
TEST(UsageTextTest, SaysWhatOfEachSourceIsRead) {
    // A segment starts at 16 times its number and the ROM is mapped to end at 1 MB, so 0xF000
    // leaves 0x100000 - 0xF0000 = 0x10000 bytes, 64 KB, and 0xFFFF leaves 0x100000 - 0xFFFF0 = 16
    // bytes.
    const struct {
        const char* program;
        std::uint16_t segment;
        const char* romPart;
    } cases[] = {{"quenchip", 0xF000, "its last 64 KB are searched"},
                 {"quenlow", 0xFFFF, "its last 16 bytes are searched"}};
    for (const auto& c : cases) {
        const std::string text = usageText(c.program, "a segment", c.segment, "");
        EXPECT_NE(text.find(std::string("a PC maps it: ") + c.romPart + "\n"), std::string::npos) << text;
        EXPECT_NE(text.find("--image FILE   a raw dump of physical memory that starts at address 0, read\n"
                            "                 up to the end of the segment searched\n"),
                  std::string::npos)
            << text;
        EXPECT_EQ(text.find("read to its end"), std::string::npos) << text;
    }
}

// Every example is a command line the program takes as it stands.
TEST(UsageTextTest, ItsExamplesAreCommandLinesTheProgramTakes) {
    for (const char* program : {"quenchip", "quenlow"}) {
        const std::vector<std::string> lines = linesOf(usageText(program, "a segment", 0xF000, ""));
        const auto examples = std::find(lines.begin(), lines.end(), "Examples:");
        ASSERT_NE(examples, lines.end());
        // Counted so that the test fails, rather than passing with nothing checked, when no line
        // matches the program's name.
        int commands = 0;
        for (auto line = examples + 1; line != lines.end() && !line->empty(); ++line) {
            if (!line->starts_with(std::string("  ") + program + " ")) continue;
            ++commands;
            // The words up to a redirection, as the shell would hand them over.
            std::vector<std::string> words;
            // Starts after the two-space indent, so the program's name becomes argv[0].
            std::size_t start = 2;
            while (start < line->size()) {
                // The last word has no space after it: find gives npos, min turns that into the
                // line's length, and start then passes the end and stops the loop. Words are split
                // at single spaces, with no regard to quotes.
                const std::size_t space = std::min(line->find(' ', start), line->size());
                words.push_back(line->substr(start, space - start));
                start = space + 1;
            }
            words.erase(std::find(words.begin(), words.end(), ">"), words.end());
            std::vector<const char*> argv;
            // These pointers refer into words, which must stay unchanged while argv is in use.
            for (const std::string& word : words) argv.push_back(word.c_str());
            const Options options = parseOptions(static_cast<int>(argv.size()), argv.data());
            EXPECT_EQ(options.usageError, "") << *line;
            EXPECT_EQ(options.action, Action::run) << *line;
            // A command line that names no source gives machine, so each example has to name a
            // file.
            EXPECT_NE(options.source, MemorySource::machine) << *line;
        }
        EXPECT_GT(commands, 0) << program;
    }
}

}  // namespace
}  // namespace quenlix
