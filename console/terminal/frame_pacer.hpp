#pragma once
// The pace of the frames shown on the terminal.
#include "console/terminal/monotonic_clock.hpp"

namespace quenlix {

// When frames are shown: at most one a frame's time after the one before, and whenever
// the caller shows one early (before a key wait).
class FramePacer {
public:
    static constexpr Nanoseconds frameTime = 1'000'000'000 / 60;

    // Something changed that a frame will show.
    void changed() { waiting_ = true; }
    bool waiting() const { return waiting_; }
    // Whether a frame waits and its time has come.
    bool due(Nanoseconds now) const { return waiting_ && now >= next_; }
    // The earliest time of the next frame.
    Nanoseconds nextFrame() const { return next_; }
    // A frame was shown at now, or is to wait a frame's time from now.
    void shown(Nanoseconds now) {
        waiting_ = false;
        next_ = now + frameTime;
    }
    void holdFrom(Nanoseconds now) { next_ = now + frameTime; }

private:
    bool waiting_ = false;
    Nanoseconds next_ = 0;
};

}  // namespace quenlix
