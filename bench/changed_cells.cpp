// changed_cells FILE: the least a terminal must be sent for a whole quenchip run over
// the last 64 KB of FILE with every key typed ahead: the screens a user sees (the title's
// first pass, each report as its key wait begins, the completion screen at the end),
// and the cells that change from each to the next. A cell counts when what it shows
// changes: its character, or the colour of a character that is not a space. A change of
// mode clears the terminal, so the next screen is counted against a blank one.
// Also counts a floor for an ANSI terminal: those bytes plus, for each run of changed
// cells in a row, the shortest cursor placing, and the shortest colour setting wherever
// a character needs another colour than the last one set.
// Prints "REPORTS reports, SCREENS screens, CELLS changed cells, FLOOR with escapes".
#include <cstdio>

#include "bench/instant_device.hpp"
#include "bench/segment_memory.hpp"
#include "search/search_program.hpp"
#include "search/segment_copy.hpp"

namespace {

using namespace quenlix;

class ScreenCounter final : public bench::InstantDevice {
public:
    void setMode(int) override {
        shownBlank();
        colour_ = -1;  // a mode change resets the terminal's attributes
    }
    void present(const Screen& screen, const ScreenChanges&) override { screen_ = &screen; }
    bool pollKey(Key& key) override {
        see();
        return InstantDevice::pollKey(key);
    }
    Key waitKey() override {
        see();
        return InstantDevice::waitKey();
    }

    // Counts the cells of the presented screen that differ from the last one seen.
    void see() {
        if (screen_ == nullptr) return;
        ++screens;
        for (int r = 0; r < screenRows; ++r) {
            bool inRun = false;
            for (int c = 0; c < screenColumns; ++c) {
                const Cell& now = screen_->cells[r][c];
                Cell& was = shown_[r][c];
                const bool changed = now.ch != was.ch || (now.ch != ' ' && now.fg != was.fg);
                if (changed) {
                    ++cells;
                    ++floor;
                    if (!inRun) floor += placing(r + 1, c + 1);
                    if (now.ch != ' ' && now.fg != colour_) {
                        floor += colourSetting;
                        colour_ = now.fg;
                    }
                }
                inRun = changed;
                was = now;
            }
        }
    }

    long screens = 0;
    long cells = 0;
    long floor = 0;  // cells plus the escapes no ANSI terminal can do without

private:
    // The shortest ANSI cursor placing at row, column (from 1): ESC [ H, ESC [ r H or
    // ESC [ r ; c H.
    static long placing(int row, int column) {
        if (row == 1 && column == 1) return 3;
        if (column == 1) return 3 + digits(row);
        return 4 + digits(row) + digits(column);
    }
    static constexpr long colourSetting = 5;  // ESC [ 3x m or ESC [ 9x m, any of the 16 colours
    static long digits(int n) { return n >= 10 ? 2 : 1; }

    void shownBlank() {
        for (auto& row : shown_)
            for (auto& cell : row) cell = blankCell;
    }

    const Screen* screen_ = nullptr;
    Cell shown_[screenRows][screenColumns]{};
    int colour_ = -1;  // the colour last set, -1 for none yet
};

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2 || argv[1][0] == '-') {
        std::fprintf(stderr, "usage: changed_cells FILE   (its last 64 KB are searched as segment F000)\n");
        return 2;
    }
    static std::uint8_t bytes[segmentSize];
    if (const char* why = bench::loadSegment(argv[1], false, bytes)) {
        std::fprintf(stderr, "changed_cells: %s: %s\n", argv[1], why);
        return 1;
    }
    SegmentCopy memory(bytes);
    ScreenCounter counter;
    Console console(counter);
    const int status = runSearchProgram(console, memory, quenchipProfile);
    counter.see();  // the completion screen, which nothing waits on
    std::printf("%ld reports, %ld screens, %ld changed cells, %ld with escapes\n", counter.reports, counter.screens,
                counter.cells, counter.floor);
    return status;
}
