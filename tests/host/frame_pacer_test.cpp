#include "terminal/frame_pacer.hpp"

#include <gtest/gtest.h>

namespace quenlix {
namespace {

constexpr Nanoseconds second = 1'000'000'000;

// A title's frames on a fake clock: something changes at every moment, and a frame of the
// given bytes is shown whenever one is due, over ten seconds.
struct Shown {
    long frames = 0;
    long bytes = 0;
};
Shown showFor10Seconds(long baud, std::size_t frameBytes) {
    FramePacer pacer;
    pacer.setLineSpeed(baud);
    Shown shown;
    for (Nanoseconds now = 0; now < 10 * second; now = pacer.nextFrame()) {
        pacer.changed();
        if (!pacer.due(now)) continue;
        pacer.shown(now, frameBytes);
        ++shown.frames;
        shown.bytes += static_cast<long>(frameBytes);
    }
    return shown;
}

// On a line slower than 38400 baud the frames carry at most half of what it does (a tenth
// of the baud rate in bytes), and no fewer than fit; at 38400, faster or a speed not known
// (0), sixty frames a second.
TEST(FramePacerTest, FramesKeepToHalfOfWhatTheLineCarries) {
    struct Case {
        long baud;
        std::size_t frameBytes;
        long bytesPerSecond;  // at most; 0: no bound but the frame rate
    };
    const Case cases[] = {
        {9600, 37, 480}, {9600, 2000, 480}, {1200, 37, 60},    {19200, 37, 960}, {300, 5, 15},
        {38400, 37, 0},  {38400, 2000, 0},  {115200, 37, 0},   {0, 37, 0},       {9600, 7, 0},
        {19200, 1, 0},   {1200, 0, 0},      {4800, 4000, 240},
    };
    for (const Case& c : cases) {
        const Shown shown = showFor10Seconds(c.baud, c.frameBytes);
        const std::string name = std::to_string(c.baud) + " baud, frames of " + std::to_string(c.frameBytes);
        if (c.bytesPerSecond == 0) {
            EXPECT_TRUE(shown.frames >= 600 && shown.frames <= 601) << name << ": " << shown.frames << " frames";
            continue;
        }
        EXPECT_LE(shown.bytes, c.bytesPerSecond * 10 + static_cast<long>(c.frameBytes)) << name;
        EXPECT_GE(shown.bytes, c.bytesPerSecond * 10 - static_cast<long>(c.frameBytes)) << name;
    }
}

// A hold after a key keeps the frame back a frame's time, and never shortens what the
// line needs for the frame before.
TEST(FramePacerTest, AHoldWaitsAFrameAndKeepsTheLinesTime) {
    FramePacer fast;
    fast.shown(0, 500);
    fast.holdFrom(5 * second);
    fast.changed();
    EXPECT_FALSE(fast.due(5 * second + FramePacer::frameTime - 1));
    EXPECT_TRUE(fast.due(5 * second + FramePacer::frameTime));

    FramePacer slow;
    slow.setLineSpeed(9600);
    slow.shown(0, 480);  // a second of the line's half
    slow.holdFrom(second / 2);
    slow.changed();
    EXPECT_FALSE(slow.due(second / 2 + FramePacer::frameTime));
    EXPECT_FALSE(slow.due(second * 99 / 100));
    EXPECT_TRUE(slow.due(second));
}

}  // namespace
}  // namespace quenlix
