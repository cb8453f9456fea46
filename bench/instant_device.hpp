#pragma once
// A device that presents nothing and answers every key poll and wait at once, so a run
// costs only its own work; it counts the reports.
#include "support/null_device.hpp"

namespace quenlix::bench {

class InstantDevice : public support::NullDevice {
public:
    // Every report waits here once.
    Key waitKey() override {
        ++reports;
        return NullDevice::waitKey();
    }

    long reports = 0;
};

}  // namespace quenlix::bench
