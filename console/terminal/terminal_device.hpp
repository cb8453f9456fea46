#pragma once
// The Device on a terminal: mode 8 full screen on the alternate screen, mode 0 on the
// normal screen where it stays after the program ends; only the cells that changed are
// sent, at most once a frame; keys, resizes and Ctrl-Z are handled on the main path, the
// ending signals in their handler (terminal_signals).
#include <cstdint>

#include "console/device.hpp"
#include "console/screen.hpp"
#include "console/terminal/curses_display.hpp"
#include "console/terminal/key_decoder.hpp"
#include "console/terminal/terminfo_output.hpp"

#include <termios.h>

namespace quenlix {

class TerminalDevice final : public Device {
public:
    // program names the error reports. The terminal must have passed checkTerminal();
    // nothing is drawn until the first setMode.
    explicit TerminalDevice(const char* program);
    TerminalDevice(const TerminalDevice&) = delete;
    TerminalDevice& operator=(const TerminalDevice&) = delete;
    ~TerminalDevice();

    void setMode(int mode) override;
    void present(const Screen& screen, std::uint32_t changedRows) override;
    bool pollKey(Key& key) override;
    Key waitKey() override;
    ClockTime clockTime() override;
    [[noreturn]] void fail(const char* report) override;

    // Shows the last frame and gives the terminal back: the cursor shown at row, column
    // (from 1) of the normal screen, modes as found. Called once, at the end of a run.
    void finish(int row, int column) override;

private:
    enum class Display { none, full, normal };
    using Nanoseconds = std::int64_t;
    static constexpr Nanoseconds frame = 1'000'000'000 / 60;
    static constexpr Nanoseconds escapeWait = 25'000'000;
    static constexpr Nanoseconds forever = -1;

    static Nanoseconds now();
    // Acts on the signals that arrived: suspends or redraws. (The ending signals end
    // the program in their handler.)
    void serviceSignals();
    void suspend();
    // The whole screen again, as on a terminal whose content is unknown, at the next
    // frame; redrawAll() makes ready for it as that frame begins.
    void redrawAtNextFrame();
    void redrawAll();

    // Sends what changed since the last frame.
    void flush();
    void flushIfDue();
    void drawFull(std::uint32_t rows);
    void drawNormal(std::uint32_t rows);
    void enterNormalScreen();

    // A whole key by the deadline (forever: no deadline), while frames go on being shown.
    bool takeKey(Key& key, Nanoseconds deadline);
    // Reads what the keyboard has sent; false when the terminal has gone.
    bool readKeyboard();
    // Keys unbuffered and unechoed on the normal screen.
    void setKeyboardModes();
    // Leaves the terminal as it was found: normal screen, cursor shown, modes reset.
    void restoreTerminal();

    const char* program_;
    Display display_ = Display::none;
    CursesDisplay curses_;
    TerminfoOutput terminfo_;
    ColourScheme scheme_;  // for both screens, chosen once
    termios foundModes_{};
    bool haveFoundModes_ = false;
    bool keyboardModesSet_ = false;

    const Screen* screen_ = nullptr;
    Cell front_[screenRows][screenColumns]{};
    bool frontValid_ = false;
    std::uint32_t rowsToSend_ = 0;  // rows that may differ from front_ at the next frame
    bool pending_ = false;
    bool redrawDue_ = false;  // the next frame sends the whole screen again
    Nanoseconds nextFrame_ = 0;

    KeyDecoder keys_;
    Nanoseconds incompleteSince_ = 0;
};

}  // namespace quenlix
