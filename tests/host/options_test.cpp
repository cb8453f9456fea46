/*
 * Checks how the command line is read and how the help text is laid out. Each row of a table gives
 * the words after the program's name and the result or the error that parseOptions must return for
 * them, and one parameterised test runs once per row. usageText is called with a short and a very
 * long description, and its result is cut at the newlines so that each line can be measured. The
 * rows share no state, so a new one can go anywhere in the table.
 */
#include "host/options.hpp"

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

namespace quenlix {
namespace {

// The rows below fill these fields by position, so a field added or moved here changes the meaning
// of every row. In rows with the machine source the path is empty.
struct OptionsCase {
    const char* name;
    std::vector<const char*> arguments;
    Action action;
    bool list;
    MemorySource source;
    std::string path;
    std::string usageError;  // empty: none
};
// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// OptionsCase.
void PrintTo(const OptionsCase& c, std::ostream* os) { *os << c.name; }

class OptionsTest : public ::testing::TestWithParam<OptionsCase> {};

TEST_P(OptionsTest, ReadsTheCommandLine) {
    const OptionsCase& c = GetParam();
    std::vector<const char*> argv{"quenchip"};
    argv.insert(argv.end(), c.arguments.begin(), c.arguments.end());
    // parseOptions gets a pointer to the vector's own elements and could reorder them, as option
    // parsers that move bare words to the end do. This copy, taken before the call, shows that.
    // The elements are compared as pointers, not as text.
    const std::vector<const char*> given = argv;
    const Options options = parseOptions(static_cast<int>(argv.size()), argv.data());
    EXPECT_EQ(argv, given) << "the caller's words are left in their order";
    EXPECT_EQ(options.usageError, c.usageError);
    // After an expected error the other fields are not compared, so their values in such a row are
    // only fillers.
    if (!c.usageError.empty()) return;
    EXPECT_EQ(options.action, c.action);
    EXPECT_EQ(options.list, c.list);
    EXPECT_EQ(options.source, c.source);
    EXPECT_EQ(options.path, c.path);
}

constexpr auto run = Action::run;
constexpr auto machine = MemorySource::machine;
const std::string oneSource = "give one memory source only: --image FILE or --rom FILE";
// Follows the quoted word in the error for a bare word, hence the colour of a continuation: it
// starts with a colon.
const std::string fileOptions = ": give a ROM image as --rom FILE, a memory dump as --image FILE";

// The names become part of the test names, so they must be unique and hold only letters, digits
// and underscores. Several rows fix which rule wins: "--rom --help" takes "--help" as the file,
// "-lV" sets both the list flag and the version action, and an unknown option is an error even
// after "--help". A second "--rom" counts as a second source.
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

// What --help prints must fit a terminal of 80 columns, whatever the program describes.
TEST(UsageTextTest, FitsEightyColumnsAndEndsWithWhereToReportProblems) {
    // Ten words of 8 characters and thirty of 9, spaces included, make 350 characters, so this
    // description cannot fit one line and has to be broken.
    std::string many;
    for (int i = 0; i < 40; ++i) many += " memory" + std::to_string(i);
    for (const std::string& described : {std::string("segment F000, the ROM BIOS"), "the words of" + many}) {
        const std::string text = usageText("quenlow", described.c_str(), "someone@example.org");
        // Fatal on failure, because back() on an empty string is undefined.
        ASSERT_FALSE(text.empty());
        EXPECT_EQ(text.back(), '\n');
        std::size_t start = 0;
        std::string last;
        while (start < text.size()) {
            const std::size_t end = text.find('\n', start);
            // The newline is left out of the measured length. For "ab\ncd\n" the loop sees "ab",
            // then "cd", and stops with start at 6, the size, so last holds the final line.
            last = text.substr(start, end - start);
            EXPECT_LE(last.size(), 80u) << last;
            start = end + 1;
        }
        EXPECT_EQ(last, "Report problems to: someone@example.org");
    }
}

}  // namespace
}  // namespace quenlix
