#pragma once
// Output to the terminal's normal screen through its terminfo strings, gathered in a
// buffer and written in one go. Needs the terminal set up (checkTerminal).
#include <string>

#include "console/terminal/terminal_palette.hpp"

namespace quenlix {

class TerminfoOutput {
public:
    // How many colours the terminal has; 0 when it has none.
    static int colourCount();

    void clearScreen();
    // Row and column count from 0.
    void moveTo(int row, int column);
    // Foreground for the characters that follow, always on a black background; for a
    // colour that is not coloured, only its bold.
    void setColour(TerminalColour colour);
    // Plain attributes, the terminal's own colours.
    void resetAttributes();
    void showCursor(bool shown);
    // Back from the alternate screen to the normal one.
    void leaveAlternateScreen();
    void put(char ch) { buffer_ += ch; }
    // Writes what was gathered to standard output.
    void flush();
    // What was gathered, taken away unwritten.
    std::string take();

private:
    void emit(const char* sequence);

    std::string buffer_;
    bool coloured_ = false;  // a colour is set; else the terminal's own attributes
    TerminalColour colour_{};
};

}  // namespace quenlix
