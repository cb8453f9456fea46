#pragma once
// A device for tests: scripted keystrokes, a settable clock, and the screen recorded
// at every key poll and key wait.
#include <cstdio>
#include <cstdlib>
#include <deque>
#include <string>
#include <vector>

#include "console/device.hpp"

namespace quenlix::testing {

class TestDevice : public Device {
public:
    // A keystroke with one character, or a key without one (zero, then scanCode).
    void queueKey(char ch) { keys.push_back(Key{{ch, 0}, 1}); }
    void queueExtendedKey(char scanCode) { keys.push_back(Key{{0, scanCode}, 2}); }

    // Queue a keystroke to arrive at the given poll (1 = the first poll).
    void keyAtPoll(int pollNumber, char ch) { pollKeyAt = pollNumber; pollKeyChar = ch; }

    void setMode(int mode) override { modes.push_back(mode); }
    void present(Screen& screen) override {
        shown = &screen;
        ++presents;
    }
    bool pollKey(Key& key) override {
        ++polls;
        if (shown) pollScreens.push_back(*shown);
        if (polls == pollKeyAt) queueKey(pollKeyChar);
        if (keys.empty()) return false;
        key = keys.front();
        keys.pop_front();
        return true;
    }
    Key waitKey() override {
        if (shown) waitScreens.push_back(*shown);
        if (keys.empty()) {
            if (!answerEveryWait) {
                std::fprintf(stderr, "test device: waitKey with no key queued\n");
                std::abort();
            }
            ++answeredWaits;
            return Key{{'k', 0}, 1};
        }
        Key key = keys.front();
        keys.pop_front();
        return key;
    }
    ClockTime clockTime() override {
        ++clockReads;
        if (onClock) onClock(*this);
        if (!clockScript.empty()) {
            ClockTime t{clockScript.front()};
            if (clockScript.size() > 1) clockScript.pop_front();
            return t;
        }
        return clock;
    }
    void finish(int, int) override {}
    [[noreturn]] void fail(const char* report) override {
        std::fprintf(stderr, "%s\n", report);
        std::exit(3);
    }

    std::deque<Key> keys;
    ClockTime clock{};
    std::deque<std::uint32_t> clockScript;  // hundredths read in turn; the last one stays
    bool answerEveryWait = false;            // a wait with no key queued gets 'k'
    void (*onClock)(TestDevice&) = nullptr;  // at every clock read, after it is counted

    Screen* shown = nullptr;
    std::vector<int> modes;
    std::vector<Screen> pollScreens;
    std::vector<Screen> waitScreens;
    int presents = 0;
    int polls = 0;
    int clockReads = 0;
    int answeredWaits = 0;

private:
    int pollKeyAt = -1;
    char pollKeyChar = 0;
};

// Row r (from 1) as text, 80 characters.
inline std::string rowText(const Screen& s, int row) {
    std::string out;
    for (int c = 1; c <= screenColumns; ++c) out += s.at(row, c).ch;
    return out;
}

// Row r as one hexadecimal colour digit per cell ('0' for a blank cell).
inline std::string rowColours(const Screen& s, int row) {
    static const char digits[] = "0123456789ABCDEF";
    std::string out;
    for (int c = 1; c <= screenColumns; ++c) out += digits[s.at(row, c).fg & 15];
    return out;
}

// text padded with spaces to 80 columns.
inline std::string padded(const std::string& text) { return text + std::string(screenColumns - text.size(), ' '); }

// A colour digit for each character of text, then blank ('0') to column 80.
inline std::string colouredAs(const std::string& text, char colour, std::size_t startColumn = 1) {
    std::string out(startColumn - 1, '0');
    out += std::string(text.size(), colour);
    return out + std::string(screenColumns - out.size(), '0');
}

}  // namespace quenlix::testing
