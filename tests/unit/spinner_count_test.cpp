#include "search/spinner_count.hpp"

#include <gtest/gtest.h>

namespace quenlix {
namespace {

// The count after `steps` single steps from the start.
SpinnerCount stepped(int steps) {
    SpinnerCount count;
    for (int i = 0; i < steps; ++i) count.advance();
    return count;
}

TEST(SpinnerCountTest, GlyphsComeOnEvery30thCountUpTo240AndTheTurnIs269Steps) {
    const struct {
        int steps;
        int count;
        int glyph;  // drawn by the last of those steps
    } cases[] = {{1, 1, 0},     {29, 29, 0},   {30, 30, 1},   {60, 60, 2},   {90, 90, 3},
                 {239, 239, 0}, {240, 240, 8}, {241, 241, 0}, {269, 269, 0}, {270, 1, 0},
                 {298, 29, 0},  {299, 30, 1},  {538, 269, 0}, {539, 1, 0},   {568, 30, 1}};
    for (const auto& c : cases) {
        SpinnerCount count = stepped(c.steps - 1);
        EXPECT_EQ(count.advance(), c.glyph) << "step " << c.steps;
        EXPECT_EQ(count.value(), c.count) << "step " << c.steps;
    }
}

TEST(SpinnerCountTest, QuietStepsInOneGoMatchTheSingleSteps) {
    // From each count of a turn and from the start: how many single steps draw no glyph,
    // and that taking any number of them in one go lands where the single steps do.
    for (int start = 0; start <= 269; ++start) {
        const SpinnerCount from = stepped(start);
        SpinnerCount single = from;
        std::uint32_t quiet = 0;
        while (true) {
            SpinnerCount next = single;
            if (next.advance() != 0) break;
            single = next;
            ++quiet;
            SpinnerCount together = from;
            together.advanceQuietly(quiet);
            ASSERT_EQ(together.value(), single.value()) << quiet << " quiet steps from count " << from.value();
        }
        ASSERT_EQ(from.stepsBeforeGlyph(), quiet) << "from count " << from.value();
    }
    EXPECT_EQ(stepped(0).stepsBeforeGlyph(), 29u);
    EXPECT_EQ(stepped(240).stepsBeforeGlyph(), 58u) << "59 steps from the backslash to the next bar";
}

}  // namespace
}  // namespace quenlix
