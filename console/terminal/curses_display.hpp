#pragma once
// The full-screen display on the terminal's alternate screen, through ncurses.
#include "console/terminal/terminal_palette.hpp"

namespace quenlix {

class CursesDisplay {
public:
    CursesDisplay() = default;
    CursesDisplay(const CursesDisplay&) = delete;
    CursesDisplay& operator=(const CursesDisplay&) = delete;
    ~CursesDisplay();

    // Takes the terminal: alternate screen, black (the terminal's own colours under the
    // plain scheme), keys unbuffered and unechoed, cursor hidden. Shows colours by scheme,
    // or by bold alone where ncurses cannot give the colours. Returns false when ncurses
    // cannot start on the terminal.
    bool start(ColourScheme scheme);
    bool started() const { return started_; }
    // Back to the normal screen with the terminal's modes as found and the cursor
    // shown; resume() takes the terminal again.
    void leave();
    void resume();
    bool active() const { return started_ && !left_; }
    // Sets the terminal's modes for the full screen again, as after a stop from outside.
    void reclaim();
    // Leaves the terminal and frees ncurses.
    void end();

    // The scheme in use since start().
    ColourScheme scheme() const { return scheme_; }
    // The size ncurses now draws on, in rows and columns.
    int height() const;
    int width() const;
    // Takes a new terminal size; the next update repaints everything.
    void resize(int height, int width);
    // Everything is sent again at the next update (the terminal's content is unknown).
    void repaintAll();

    // Row and column from 0, inside height() x width(); ch is printable.
    void put(int row, int column, char ch, int pcColour);
    // Sends what changed to the terminal.
    void update();

private:
    bool started_ = false;
    bool left_ = false;
    ColourScheme scheme_ = ColourScheme::plain;
    void* screen_ = nullptr;
};

}  // namespace quenlix
