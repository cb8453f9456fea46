#pragma once
// The Console's device on a PC in real mode: video through int 10h (EGA mode 0Eh for
// mode 8, 03h for mode 0), keys through int 16h and the clock through int 1Ah.
#include <cstdint>

#include "console/device.hpp"
#include "console/dos/display_update.hpp"
#include "console/screen.hpp"
#include "console/text.hpp"

namespace quenlix {

class BiosDevice final : public Device {
public:
    // Writes a one-line report where the user sees it and ends the program with exit
    // status 1; never returns. The operating system's part, so the program supplies it.
    using Abort = void (*)(Text line);

    // Notes the video mode in force, to give it back at the end. name starts error
    // reports, which abort writes.
    BiosDevice(const char* name, Abort abort);

    void setMode(int mode) override;
    // Sends what differs from what the display shows: rows that are to show nothing as
    // window clears, and only the cells that are to show a character, each in its colour.
    void present(const Screen& screen, std::uint32_t changedRows) override;
    bool pollKey(Key& key) override;
    Key waitKey() override;
    ClockTime clockTime() override;
    // Text mode, the report on the console, exit status 1.
    [[noreturn]] void fail(const char* report) override;

    // Gives back the mode found at start if another is in force (which clears the
    // screen); otherwise leaves the screen as it is, with the cursor shown at row, column.
    void finish(int row, int column) override;

private:
    // The device as updateDisplay (display_update.hpp) drives it.
    class Display;

    void setBiosMode(std::uint8_t biosMode);
    void hideCursor();
    void showCursor();
    // Rows and columns count from 0 here, as the BIOS counts them. The cursor is moved only
    // when it is elsewhere.
    void moveBiosCursor(int row, int column);
    // One cell at row, column (function 09h, at the cursor, which is moved there first).
    void writeCell(int row, int column, Cell cell);
    // count cells from row, column on, in one call; no control character among them and
    // not the screen's last cell.
    void writeString(int row, int column, const Cell* cells, int count);

    const char* name_;
    Abort abort_;
    std::uint8_t startMode_;
    std::uint8_t biosMode_;
    bool modeChanged_ = false;
    bool cursorHidden_ = false;
    std::uint16_t cursorShape_ = 0;
    // Where the BIOS has the cursor, as this device last put it.
    int cursorRow_ = -1;
    int cursorColumn_ = -1;
    ShownCells shown_;
};

}  // namespace quenlix
