#pragma once
// A device for tests: scripted keystrokes, a settable clock, and a copy of every screen
// presented. What a test checks is what the device was shown, never the live model, so
// a missing or late present fails.
#include <cstdio>
#include <cstdlib>
#include <deque>
#include <string>
#include <vector>

#include "support/null_device.hpp"

namespace quenlix::support {

class TestDevice final : public NullDevice {
public:
    // A keystroke with one character, or a key without one (zero, then scanCode).
    void queueKey(char ch) { keys.push_back(characterKey(ch)); }
    void queueExtendedKey(std::uint8_t scanCode) { keys.push_back(extendedKey(scanCode)); }

    // Queue a keystroke to arrive at the given poll (1 = the first poll).
    void keyAtPoll(int pollNumber, char ch) {
        pollKeyAt = pollNumber;
        pollKeyChar = ch;
    }

    void setMode(int mode) override { modes.push_back(mode); }
    void present(const Screen& screen, const ScreenChanges& changes) override {
        presented.push_back(screen);
        presentedRows.push_back(changes.rows());
        presentedChanges.push_back(changes);
    }
    bool pollKey(Key& key) override {
        ++polls;
        if (!presented.empty()) pollScreens.push_back(presented.back());
        if (polls == pollKeyAt) queueKey(pollKeyChar);
        if (keys.empty()) return false;
        key = keys.front();
        keys.pop_front();
        return true;
    }
    Key waitKey() override {
        if (!presented.empty()) waitScreens.push_back(presented.back());
        if (keys.empty()) {
            if (!answerEveryWait) {
                std::fprintf(stderr, "test device: waitKey with no key queued\n");
                std::abort();
            }
            ++answeredWaits;
            return anyKey;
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

    // The screen last presented; a blank one before the first present.
    const Screen& shown() const {
        static const Screen none{};
        return presented.empty() ? none : presented.back();
    }

    std::deque<Key> keys;
    ClockTime clock{};
    std::deque<std::uint32_t> clockScript;   // hundredths read in turn; the last one stays
    bool answerEveryWait = false;            // a wait with no key queued gets anyKey
    void (*onClock)(TestDevice&) = nullptr;  // at every clock read, after it is counted

    std::vector<int> modes;
    std::vector<Screen> presented;                // every screen presented, in order
    std::vector<std::uint32_t> presentedRows;     // the changed rows given with each
    std::vector<ScreenChanges> presentedChanges;  // the record of changes given with each
    std::vector<Screen> pollScreens;              // the screen last presented at each poll
    std::vector<Screen> waitScreens;              // and at each key wait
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

}  // namespace quenlix::support
