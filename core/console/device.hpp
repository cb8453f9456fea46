#pragma once
// What a target supplies beneath the Console: a display that presents the screen model,
// a keyboard and a clock. A device has no layout rules of its own.
#include <cstdint>

#include "console/screen.hpp"

namespace quenlix {

// A keystroke: no codes (none waiting), one character, or a zero character and the
// key's PC scan code for a key without a character.
struct Key {
    char codes[2] = {0, 0};
    std::uint8_t length = 0;
    constexpr bool operator==(const Key&) const = default;
};

// A keystroke with one character.
constexpr Key characterKey(char ch) { return Key{{ch, 0}, 1}; }
// A keystroke without a character: a zero character, then the PC scan code.
constexpr Key extendedKey(std::uint8_t scanCode) { return Key{{0, static_cast<char>(scanCode)}, 2}; }

// Time of day as hundredths of a second since midnight (0 to 8639999).
struct ClockTime {
    std::uint32_t hundredths = 0;
};

class Device {
public:
    // Switches the display to mode 8 (640 x 200 graphics, 80 x 25 cells) or mode 0
    // (80 x 25 text). The Console has checked the number; a display that cannot give
    // the mode calls fail().
    virtual void setMode(int mode) = 0;

    // The screen model changed since the last present as changes records it. The device
    // shows it now or within a frame, and always before it waits for a key. The Console
    // passes the same Screen every time, so the device may keep a reference to it until
    // the next call; changes holds only until the call returns.
    virtual void present(const Screen& screen, const ScreenChanges& changes) = 0;

    // present() where only the cell at row, column (from 0) changed, as the walk's progress
    // glyph does: a device may show it by a shorter way.
    virtual void presentCell(const Screen& screen, int row, int column) {
        ScreenChanges changes;
        changes.note(row, column, column);
        present(screen, changes);
    }

    // Takes one waiting keystroke whole and returns true, or returns false when none
    // waits. May wait up to the next frame before it returns false.
    virtual bool pollKey(Key& key) = 0;

    // Waits for one keystroke, with no time-out, and takes it whole.
    virtual Key waitKey() = 0;

    virtual ClockTime clockTime() = 0;

    // The program has ended: show the last frame and give the display back, the mode
    // found at start restored if another is in force, else the screen left as it is
    // with the cursor shown at row, column (row 1 to 25, column 1 to 80).
    virtual void finish(int row, int column) = 0;

    // Ends the program at once with a one-line error report and a non-zero exit status.
    [[noreturn]] virtual void fail(const char* report) = 0;

protected:
    ~Device() = default;
};

}  // namespace quenlix
