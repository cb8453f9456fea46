#include "host/options.hpp"

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

namespace quenlix {
namespace {

struct OptionsCase {
    const char* name;
    std::vector<const char*> arguments;
    Action action;
    MemorySource source;
    std::string path;
    std::string usageError;  // empty: none
};
void PrintTo(const OptionsCase& c, std::ostream* os) { *os << c.name; }

class OptionsTest : public ::testing::TestWithParam<OptionsCase> {};

TEST_P(OptionsTest, ReadsTheCommandLine) {
    const OptionsCase& c = GetParam();
    std::vector<const char*> argv{"quenchip"};
    argv.insert(argv.end(), c.arguments.begin(), c.arguments.end());
    const Options options = parseOptions(static_cast<int>(argv.size()), argv.data());
    EXPECT_EQ(options.usageError, c.usageError);
    if (!c.usageError.empty()) return;
    EXPECT_EQ(options.action, c.action);
    EXPECT_EQ(options.source, c.source);
    EXPECT_EQ(options.path, c.path);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, OptionsTest,
    ::testing::Values(
        OptionsCase{"none", {}, Action::run, MemorySource::machine, "", ""},
        OptionsCase{"image", {"--image", "dump.bin"}, Action::run, MemorySource::image, "dump.bin", ""},
        OptionsCase{"rom", {"--rom", "bios.bin"}, Action::run, MemorySource::rom, "bios.bin", ""},
        OptionsCase{"image_with_equals", {"--image=dump.bin"}, Action::run, MemorySource::image, "dump.bin", ""},
        OptionsCase{"rom_takes_any_word_as_its_file", {"--rom", "--help"}, Action::run, MemorySource::rom, "--help", ""},
        OptionsCase{"help", {"--help"}, Action::help, MemorySource::machine, "", ""},
        OptionsCase{"version", {"--version"}, Action::version, MemorySource::machine, "", ""},
        OptionsCase{"help_wins_over_version", {"--version", "--help"}, Action::help, MemorySource::machine, "", ""},
        OptionsCase{"unknown_long_option", {"--images", "x"}, Action::run, MemorySource::machine, "", "unknown argument \"--images\""},
        OptionsCase{"unknown_short_option", {"-h"}, Action::run, MemorySource::machine, "", "unknown argument \"-h\""},
        OptionsCase{"bare_word", {"dump.bin"}, Action::run, MemorySource::machine, "", "unknown argument \"dump.bin\""},
        OptionsCase{"rom_without_file", {"--rom"}, Action::run, MemorySource::machine, "", "--rom needs a FILE"},
        OptionsCase{"image_with_empty_equals", {"--image="}, Action::run, MemorySource::machine, "", "--image needs a FILE"},
        OptionsCase{"image_with_empty_file", {"--image", ""}, Action::run, MemorySource::machine, "", "--image needs a FILE"},
        OptionsCase{"two_sources", {"--rom", "a", "--rom", "b"}, Action::run, MemorySource::machine, "",
                    "give one memory source only: --image FILE or --rom FILE"},
        OptionsCase{"help_then_unknown", {"--help", "--bogus"}, Action::run, MemorySource::machine, "", "unknown argument \"--bogus\""}),
    [](const ::testing::TestParamInfo<OptionsCase>& param) { return std::string(param.param.name); });

}  // namespace
}  // namespace quenlix
