#include "console/terminal/curses_display.hpp"

#include <cstdio>

#define NCURSES_NOMACROS
#include <curses.h>
#include <term.h>

#include "console/terminal/terminal_palette.hpp"

namespace quenlix {

CursesDisplay::~CursesDisplay() { end(); }

bool CursesDisplay::start(ColourScheme scheme) {
    use_env(TRUE);
    use_tioctl(TRUE);
    // newterm sets up a terminal of its own in place of the one the check set up.
    TERMINAL* checked = cur_term;
    SCREEN* screen = newterm(nullptr, stdout, stdin);
    if (screen == nullptr) return false;
    if (checked != nullptr && checked != cur_term) del_curterm(checked);
    screen_ = screen;
    started_ = true;
    left_ = false;
    cbreak();
    noecho();
    nonl();
    intrflush(stdscr, FALSE);
    // Presentation must not stop for keys waiting: a frame is always shown whole.
    typeahead(-1);
    leaveok(stdscr, TRUE);
    scrollok(stdscr, FALSE);
    curs_set(0);

    scheme_ = scheme;
    if (scheme == ColourScheme::eight || scheme == ColourScheme::sixteen) {
        if (has_colors() && start_color() == OK && COLORS >= 8 && COLOR_PAIRS > 16) {
            for (int pc = 0; pc < 16; ++pc) {
                const TerminalColour colour = terminalColour(pc, scheme);
                init_pair(static_cast<short>(pc + 1), static_cast<short>(colour.index), COLOR_BLACK);
            }
            // Blank cells keep ncurses' own attributes (pair 0, white on black), which it
            // clears with: a blank screen then costs a clear, not a second paint of every cell.
            wbkgdset(stdscr, ' ');
        } else {
            scheme_ = ColourScheme::boldOnly;
        }
    }
    werase(stdscr);
    return true;
}

void CursesDisplay::leave() {
    if (!active()) return;
    endwin();
    left_ = true;
}

void CursesDisplay::resume() {
    if (!started_ || !left_) return;
    left_ = false;
    // The first refresh after endwin takes the terminal back as start() left it.
    reset_prog_mode();
    curs_set(0);
    repaintAll();
    wrefresh(stdscr);
}

void CursesDisplay::reclaim() {
    if (!active()) return;
    reset_prog_mode();
    curs_set(0);
}

void CursesDisplay::end() {
    if (!started_) return;
    if (!left_) endwin();
    delscreen(static_cast<SCREEN*>(screen_));
    screen_ = nullptr;
    started_ = false;
    left_ = false;
}

int CursesDisplay::height() const { return LINES; }
int CursesDisplay::width() const { return COLS; }

void CursesDisplay::resize(int height, int width) {
    resize_term(height, width);
    repaintAll();
}

void CursesDisplay::repaintAll() { clearok(curscr, TRUE); }

void CursesDisplay::put(int row, int column, char ch, int pcColour) {
    const TerminalColour colour = terminalColour(pcColour, scheme_);
    chtype attributes = colour.bold ? A_BOLD : A_NORMAL;
    if (colour.coloured && (ch != ' ' || pcColour != 0)) attributes |= static_cast<chtype>(COLOR_PAIR(pcColour + 1));
    mvwaddch(stdscr, row, column, static_cast<chtype>(static_cast<unsigned char>(ch)) | attributes);
}

void CursesDisplay::update() {
    if (!active()) return;
    wnoutrefresh(stdscr);
    doupdate();
}

}  // namespace quenlix
