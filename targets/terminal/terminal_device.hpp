#pragma once
// The Device on a terminal: mode 8 full screen on the alternate screen, mode 0 on the
// normal screen where it stays after the program ends. One copy of the cells shown (the
// painter's); what differs is sent at most once a frame, in one write. Keys, resizes and
// Ctrl-Z are handled on the main path, the ending signals in their handler
// (terminal_signals).
#include <cstdint>
#include <termios.h>

#include "console/device.hpp"
#include "console/screen.hpp"
#include "terminal/frame_pacer.hpp"
#include "terminal/key_decoder.hpp"
#include "terminal/keyboard_reader.hpp"
#include "terminal/screen_painter.hpp"
#include "terminal/terminal_output.hpp"

namespace quenlix {

class TerminalDevice final : public Device {
public:
    // program names the error reports; the keys are read on keyboard (standard input, or
    // the controlling terminal), whose modes the device sets and gives back, and the cells
    // shown on standard output. The terminal must have passed checkTerminal(); nothing is
    // drawn until the first setMode.
    TerminalDevice(const char* program, int keyboard);
    TerminalDevice(const TerminalDevice&) = delete;
    TerminalDevice& operator=(const TerminalDevice&) = delete;
    ~TerminalDevice();

    void setMode(int mode) override;
    void present(const Screen& screen, const ScreenChanges& changes) override;
    bool pollKey(Key& key) override;
    Key waitKey() override;
    ClockTime clockTime() override;
    [[noreturn]] void fail(const char* report) override;

    // Shows the last frame and gives the terminal back: the cursor shown at row, column
    // (from 1) of the normal screen, modes as found. Called once, at the end of a run.
    void finish(int row, int column) override;

private:
    enum class Display { none, full, normal };

    // Acts on the noted signals: suspends, or repaints. (The ending signals end the
    // program in their handler.)
    void serviceSignals();
    void suspend();
    // Takes the terminal for the display in force: keys unbuffered and unechoed, the full
    // screen's own screen, the cursor hidden.
    void takeTerminal();
    // Gives it back as found: attributes, cursor shown, normal screen, modes.
    void giveTerminalBack();
    void setKeyboardModes();

    // Sends what changed since the last frame; or, when the terminal's content is not
    // known, clears it and sends every cell.
    void showFrame();
    // The next frame clears the terminal and sends every cell.
    void repaintAtNextFrame();

    // A whole key by the deadline (never: no deadline), while frames go on being shown.
    bool takeKey(Key& key, Nanoseconds deadline);

    const char* program_;
    int keyboardFd_;
    TerminalCapabilities capabilities_;
    ColourScheme scheme_;  // for both screens, chosen once
    termios foundModes_{};
    bool haveFoundModes_;
    TerminalOutput out_;
    ScreenPainter painter_;
    KeyStream keys_;
    KeyboardReader keyboard_;
    FramePacer pacer_;

    Display display_ = Display::none;
    bool terminalTaken_ = false;
    const Screen* screen_ = nullptr;
    ScreenChanges pending_;  // what changed since the frame last shown
    bool repaintDue_ = false;
    bool modeFrameHeld_ = false;  // a new mode's first frame waits for the first key poll, not a frame
};

}  // namespace quenlix
