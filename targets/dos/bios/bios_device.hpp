#pragma once
// The Console's device on a PC in real mode: video modes through int 10h, characters in
// mode 0Eh (the Console's mode 8) drawn straight into the EGA's planes with the adapter's
// own 8 x 8 font, and in mode 03h (mode 0) through int 10h; keys through int 16h, the
// enhanced keyboard's functions where the BIOS has them; the clock through int 1Ah.
#include <cstdint>

#include "console/device.hpp"
#include "console/screen.hpp"
#include "console/text.hpp"
#include "dos/bios/display_update.hpp"

namespace quenlix {

class BiosDevice final : public Device {
public:
    // Writes line (it may be empty) where the user sees it and ends the program with exit
    // status `status`; never returns. The operating system's part, so the program supplies it.
    using End = void (*)(Text line, std::uint8_t status);

    // The exit status of a run that Ctrl-Break or Ctrl-C ended.
    static constexpr std::uint8_t stoppedStatus = 2;
    // The exit status of a run that fail() ended.
    static constexpr std::uint8_t failedStatus = 1;

    // Notes the video mode in force and its rows of text, to give them back at the end, and
    // which keyboard functions the BIOS has. name starts error reports, which end writes.
    BiosDevice(const char* name, End end);

    void setMode(int mode) override;
    // Sends the changes recorded: rows that are to show nothing as erasures, then each run
    // of changed cells, each in its colour. Ends the run first when Ctrl-Break or Ctrl-C
    // waits among the keys.
    void present(const Screen& screen, const ScreenChanges& changes) override;
    // In mode 0Eh the one cell straight into the planes, after the same look for Ctrl-Break
    // and Ctrl-C.
    void presentCell(const Screen& screen, int row, int column) override;
    // A keystroke of Ctrl-Break or Ctrl-C, taken or waiting behind others, ends the run at
    // once: the mode found at start given back, the keys typed ahead dropped, exit status
    // stoppedStatus.
    bool pollKey(Key& key) override;
    Key waitKey() override;
    ClockTime clockTime() override;
    // Text mode, the report on the console, exit status failedStatus.
    [[noreturn]] void fail(const char* report) override;

    // Gives back the mode found at start if another is in force (which clears the
    // screen); otherwise leaves the screen as it is, with the cursor shown at row, column.
    // Either way the rows of text found at start are given back.
    void finish(int row, int column) override;

private:
    // The device as updateDisplay (display_update.hpp) drives it.
    class Display;

    void setBiosMode(std::uint8_t biosMode);
    // In the text mode found at start, its rows of text: the font it had loaded again
    // where they are not the BIOS's 25; the screen's text stays in the rows it was in.
    void giveBackRows();
    // Copies the adapter's 8 x 8 font of characters 0 to 127 and notes where the upper
    // half lies, as the BIOS draws from them in mode 0Eh; once.
    void readFont();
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
    // The key word the BIOS gives for the next keystroke, waiting for one; a key that ends
    // the run ends it.
    std::uint16_t takeBiosKey();
    // Ends the run when a key that ends it waits anywhere in the BIOS's buffer.
    [[gnu::always_inline]] void stopIfAsked();
    // The rest of it, where keys wait: a look at every one.
    [[gnu::noinline]] void stopIfWaiting();
    // The end of a run that Ctrl-Break or Ctrl-C asked for.
    [[noreturn]] void stop();
    // presentCell in text mode: the one cell as present() shows any change.
    [[gnu::noinline]] void presentAll(const Screen& screen, int row, int column);
    // One cell into the planes of mode 0Eh at offset (its top line): its glyph in its colour
    // on black, or zeros for one that shows nothing.
    [[gnu::always_inline]] void drawCell(std::uint32_t offset, Cell cell);
    // The eight lines of ch in the adapter's font.
    [[gnu::always_inline]] const std::uint8_t* glyph(char ch);
    // Characters 128 to 255, which no screen of the programs holds, where int 1Fh points.
    [[gnu::noinline]] const std::uint8_t* upperGlyph(std::uint8_t code);

    const char* name_;
    End end_;
    std::uint8_t startMode_;
    // The rows of text and the character height in lines found at start, as the BIOS keeps
    // them for an EGA or later (rows 0 where it keeps none).
    std::uint8_t startRows_;
    std::uint8_t startCharHeight_;
    std::uint8_t biosMode_;
    // Int 16h's functions to take and to test for a key: 00h and 01h, or on an enhanced
    // keyboard 10h and 11h, which also give F11, F12 and the other keys only it has.
    std::uint8_t takeKeyFunction_ = 0x00;
    bool modeChanged_ = false;
    bool cursorHidden_ = false;
    bool fontRead_ = false;
    std::uint16_t cursorShape_ = 0;
    // Where the BIOS has the cursor, as this device last put it.
    int cursorRow_ = -1;
    int cursorColumn_ = -1;
    // The rows the display shows nothing in (bit r for row r, from 0): a mode set leaves all.
    std::uint32_t shownBlank_ = allRows;
    // The 8 x 8 font: characters 0 to 127 copied, each its eight lines from the top with the
    // leftmost pixel in the high bit; 128 to 255 read where the int 1Fh vector points.
    std::uint8_t font_[128][8];
    std::uint16_t upperFontSegment_ = 0;
    std::uint16_t upperFontOffset_ = 0;
    alignas(4) std::uint8_t upperGlyph_[8]{};
};

}  // namespace quenlix
