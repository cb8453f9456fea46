#pragma once
// The pace of the frames shown on the terminal.
#include <cstddef>

#include "terminal/monotonic_clock.hpp"

namespace quenlix {

// When frames are shown: at most one a frame's time after the one before, and on a slow
// line no sooner than the line has carried the last one twice over; and whenever the
// caller shows one early (before a key wait).
class FramePacer {
public:
    static constexpr Nanoseconds frameTime = 1'000'000'000 / 60;

    // The time a line of baud bits a second takes for two bytes (ten bits each): frames
    // keep to half of what it carries. 0 for a fast line: 38400 (what a pseudo-terminal
    // says unless told otherwise) and more, or a speed not known (0).
    static constexpr Nanoseconds lineTimeOfTwoBytes(long baud) {
        return baud <= 0 || baud >= 38400 ? 0 : 2 * 10 * Nanoseconds{1'000'000'000} / baud;
    }

    // Frames go out on a line of baud bits a second (see lineTimeOfTwoBytes).
    void setLineSpeed(long baud) { perByte_ = lineTimeOfTwoBytes(baud); }

    // Something changed that a frame will show.
    void changed() { waiting_ = true; }
    bool waiting() const { return waiting_; }
    // Whether a frame waits and its time has come.
    bool due(Nanoseconds now) const { return waiting_ && now >= next_; }
    // The earliest time of the next frame.
    Nanoseconds nextFrame() const { return next_; }
    // A frame of bytes was shown at now.
    void shown(Nanoseconds now, std::size_t bytes) {
        waiting_ = false;
        const Nanoseconds onTheLine = perByte_ * static_cast<Nanoseconds>(bytes);
        next_ = now + (onTheLine > frameTime ? onTheLine : frameTime);
    }
    // No frame before a frame's time from now (but one shown early).
    void holdFrom(Nanoseconds now) {
        if (next_ < now + frameTime) next_ = now + frameTime;
    }

private:
    bool waiting_ = false;
    Nanoseconds next_ = 0;
    Nanoseconds perByte_ = 0;  // the line's time for two bytes, 0 on a fast line
};

}  // namespace quenlix
