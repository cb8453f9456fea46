#pragma once
// A device that presents nothing and answers every key poll and wait at once, so a run
// costs only its own work.
#include <cstdio>
#include <cstdlib>

#include "console/device.hpp"

namespace quenlix::bench {

class InstantDevice : public Device {
public:
    void setMode(int) override {}
    void present(Screen&) override {}
    bool pollKey(Key& key) override {
        key = Key{{' ', 0}, 1};
        return true;
    }
    // Every report waits here once.
    Key waitKey() override {
        ++reports;
        return Key{{' ', 0}, 1};
    }
    ClockTime clockTime() override { return ClockTime{}; }
    void finish(int, int) override {}
    [[noreturn]] void fail(const char* report) override {
        std::fprintf(stderr, "%s\n", report);
        std::exit(1);
    }

    long reports = 0;
};

}  // namespace quenlix::bench
