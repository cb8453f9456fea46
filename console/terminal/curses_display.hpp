#pragma once
// The full-screen display on the terminal's alternate screen, through ncurses.
namespace quenlix {

class CursesDisplay {
public:
    CursesDisplay() = default;
    CursesDisplay(const CursesDisplay&) = delete;
    CursesDisplay& operator=(const CursesDisplay&) = delete;
    ~CursesDisplay();

    // Takes the terminal: alternate screen, black, keys unbuffered and unechoed, cursor
    // hidden. Returns false when ncurses cannot start on it.
    bool start();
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

    // Terminal colours in use (0 without colour).
    int colours() const { return colours_; }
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
    int colours_ = 0;
    bool paired_ = false;
    void* screen_ = nullptr;
};

}  // namespace quenlix
