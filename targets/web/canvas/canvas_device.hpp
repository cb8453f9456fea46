#pragma once
// The Device in a web page: the cells drawn into a picture of 640 x 400 pixels (mode 8's
// 640 x 200 double-scanned, as a VGA shows it) in the EGA palette with the VGA BIOS's 8 x 8
// font, which the page puts on its canvas; keys from the page, the time of day from the
// browser. The key waits suspend into the browser (Asyncify), so the page goes on while
// the program waits.
#include <cstdint>

#include "console/device.hpp"
#include "console/screen.hpp"

namespace quenlix {

inline constexpr int pictureWidth = screenColumns * 8;
inline constexpr int pictureHeight = screenRows * 16;

// How often a poll loop (the title screen) runs and is shown, at most: each frame the page
// shows costs the browser about 0.45 % of a core whatever it holds, so the waiting title
// costs under 5 % of one, and at this pace its colour still changes at every frame.
inline constexpr int pollsPerSecond = 10;

class CanvasDevice final : public Device {
public:
    // Hands the page the picture (RGBA, pictureWidth x pictureHeight) it is to show.
    CanvasDevice();
    CanvasDevice(const CanvasDevice&) = delete;
    CanvasDevice& operator=(const CanvasDevice&) = delete;

    void setMode(int mode) override;
    // Notes the changes; they are drawn and shown at the next key poll or wait.
    void present(const Screen& screen, const ScreenChanges& changes) override;
    // A key the page has queued; else shows the screen, waits for the next of
    // pollsPerSecond turns (or a key) and looks once more, so a poll loop runs at most
    // that often and the page asks for no frame between its presents.
    bool pollKey(Key& key) override;
    Key waitKey() override;
    ClockTime clockTime() override;
    // Shows the last frame, with a cursor at row, column in text mode.
    void finish(int row, int column) override;
    // Shows the report on the page and stops the program there.
    [[noreturn]] void fail(const char* report) override;

private:
    // Draws the cells changed since the last show and hands their rows to the page; a title
    // pass that writes the same cells again has changed none, and costs the page nothing.
    void show();
    // Columns first to last of row, from 1.
    void drawCells(int row, int first, int last);
    void drawCursor(int row, int column);

    const Screen* screen_ = nullptr;
    ScreenChanges pending_;  // what the presents since the last show changed
    int mode_ = -1;
};

}  // namespace quenlix
