#pragma once
// Time on the monotonic clock, which no change of the time of day moves.
#include <cstdint>
#include <ctime>

namespace quenlix {

using Nanoseconds = std::int64_t;
// No deadline: later than any time.
inline constexpr Nanoseconds never = INT64_MAX;
inline constexpr Nanoseconds nanosecondsPerMillisecond = 1'000'000;

inline Nanoseconds monotonicNow() {
    timespec t{};
    clock_gettime(CLOCK_MONOTONIC, &t);
    return static_cast<Nanoseconds>(t.tv_sec) * 1'000'000'000 + t.tv_nsec;
}

}  // namespace quenlix
