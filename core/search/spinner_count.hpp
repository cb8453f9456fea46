#pragma once
// The progress glyph's count: its rule of steps, turns and glyphs, held in one place.
#include <cstdint>

namespace quenlix {

// One of glyphCount glyphs is drawn on every spinnerStep-th count of a turn of spinnerTurn
// steps, after which the count starts again at 1.
inline constexpr int glyphCount = 8;
inline constexpr int spinnerStep = 30;
inline constexpr int spinnerTurn = 269;

// The count of steps so far: 0 before the first step, then 1 to spinnerTurn.
class SpinnerCount {
public:
    constexpr int value() const { return count_; }

    // Counts one step; returns the glyph it draws, 1 to glyphCount, or 0 for none.
    constexpr int advance() {
        count_ = count_ == spinnerTurn ? 1 : count_ + 1;
        return count_ % spinnerStep == 0 && count_ / spinnerStep <= glyphCount ? count_ / spinnerStep : 0;
    }

    // How many steps from the next on draw no glyph.
    constexpr std::uint32_t stepsBeforeGlyph() const { return nextGlyph().before; }

    // Counts steps that draw no glyph, at most stepsBeforeGlyph() of them, as that many
    // advance() calls would.
    constexpr void advanceQuietly(std::uint32_t steps) {
        count_ += static_cast<int>(steps);
        if (count_ > spinnerTurn) count_ -= spinnerTurn;
    }

    // Counts up to steps steps, to the first that draws a glyph: returns that glyph with steps
    // less the ones counted, or 0 with all of them counted when none of them draws one.
    constexpr int advanceToGlyph(std::uint32_t& steps) {
        const NextGlyph next = nextGlyph();
        if (steps <= next.before) {
            advanceQuietly(steps);
            steps = 0;
            return 0;
        }
        steps -= next.before + 1;
        count_ = next.count;
        return next.glyph;
    }

private:
    // The next glyph a step draws, the count that draws it, and the steps before it that draw
    // none.
    struct NextGlyph {
        int glyph;
        int count;
        std::uint32_t before;
    };
    constexpr NextGlyph nextGlyph() const {
        // The turn's last glyph comes at glyphCount x spinnerStep; the next is spinnerStep
        // into the following turn.
        if (count_ >= glyphCount * spinnerStep)
            return {1, spinnerStep, static_cast<std::uint32_t>(spinnerTurn - count_ + spinnerStep - 1)};
        const int glyph = count_ / spinnerStep + 1;
        return {glyph, glyph * spinnerStep, static_cast<std::uint32_t>(glyph * spinnerStep - count_ - 1)};
    }

    int count_ = 0;
};

}  // namespace quenlix
