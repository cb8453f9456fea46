#pragma once
// The base of every stand-in device: it shows nothing and never waits. Stand-ins derive
// from it and override only what they watch, so a new call of the interface is added here.
#include <cstdio>
#include <cstdlib>

#include "console/device.hpp"

namespace quenlix::support {

class NullDevice : public Device {
public:
    // The keystroke every poll and wait gets at once.
    static constexpr Key anyKey = characterKey('k');

    void setMode(int) override {}
    void present(const Screen&, const ScreenChanges&) override {}
    bool pollKey(Key& key) override {
        key = anyKey;
        return true;
    }
    Key waitKey() override { return anyKey; }
    // Midnight, always.
    ClockTime clockTime() override { return ClockTime{}; }
    void finish(int, int) override {}
    // The Console refused a request: prints the report and ends the process with status 3.
    [[noreturn]] void fail(const char* report) override {
        std::fprintf(stderr, "%s\n", report);
        std::exit(3);
    }

protected:
    ~NullDevice() = default;
};

}  // namespace quenlix::support
