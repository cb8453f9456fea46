#include "search/spinner_count.hpp"

#include <gtest/gtest.h>

#include <vector>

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

TEST(SpinnerCountTest, StepsTakenToEachGlyphInOneGoMatchTheSingleSteps) {
    // From each count of a turn and from the start, any number of steps up to two turns: the
    // glyphs drawn on the way and the count reached, as single steps give them.
    for (int start = 0; start <= 269; ++start) {
        for (std::uint32_t steps = 0; steps <= 2 * 269; steps += 7) {
            SpinnerCount single = stepped(start);
            std::vector<int> expected;
            for (std::uint32_t i = 0; i < steps; ++i)
                if (const int glyph = single.advance(); glyph != 0) expected.push_back(glyph);
            SpinnerCount together = stepped(start);
            std::vector<int> drawn;
            std::uint32_t left = steps;
            while (const int glyph = together.advanceToGlyph(left)) drawn.push_back(glyph);
            ASSERT_EQ(drawn, expected) << steps << " steps from count " << start;
            ASSERT_EQ(together.value(), single.value()) << steps << " steps from count " << start;
            ASSERT_EQ(left, 0u);
        }
    }
}

}  // namespace
}  // namespace quenlix
