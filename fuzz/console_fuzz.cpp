// The Console's writing rules over any sequence of cursor moves, colours, texts,
// numbers, clears and mode changes decoded from the fuzzer's bytes, against a small
// model of the grid. After every operation the cursor is inside the grid (or just past
// column 80), row 25 has changed only by a write that began on it, and everything that
// changed was presented in the record of changes.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "console/console.hpp"
#include "support/null_device.hpp"

namespace {

using namespace quenlix;

// Aborting makes the fuzzer report the input as a crash.
[[noreturn]] void violation(const char* what) {
    std::fprintf(stderr, "console fuzz: %s\n", what);
    std::abort();
}

void require(bool ok, const char* what) {
    if (!ok) violation(what);
}

using Grid = Cell[screenRows][screenColumns];

// row counts from 1, as the cursor does, so row 25 is index 24.
bool sameRow(const Grid& a, const Grid& b, int row) {
    return std::memcmp(a[row - 1], b[row - 1], sizeof a[row - 1]) == 0;
}

// The grid as the rules say it must be.
struct Model {
    Grid cells{};
    int row = 1;
    // Runs from 1 to 81; 81 means column 80 is filled and the line end still waits for a further
    // character.
    int column = 1;
    int colour = 7;

    void clear() {
        for (auto& r : cells)
            for (auto& c : r) c = blankCell;
        row = 1;
        column = 1;
    }
    // Only rows 1 to 24 scroll. From row 24 or 25 they move up by one, row 24 is blanked and the
    // cursor lands on it, so a line end never enters or alters row 25.
    void lineEnd() {
        column = 1;
        if (row <= 23) {
            ++row;
            return;
        }
        std::memmove(cells[0], cells[1], sizeof cells[0] * 23);
        for (auto& c : cells[23]) c = blankCell;
        row = 24;
    }
    // A text too long for the rest of its row starts on the next line, unless it already begins at
    // column 1. At column 75 six characters fit (81 - 75), so a text of seven moves down whole.
    void write(const std::string& text) {
        if (column > 1 && static_cast<int>(text.size()) > 81 - column) lineEnd();
        for (char ch : text) {
            // Tested before each character, not after, so a text that ends exactly at column 80
            // causes no scroll.
            if (column == 81) lineEnd();
            cells[row - 1][column - 1] = Cell{ch, static_cast<std::uint8_t>(colour)};
            ++column;
        }
    }
};

// Checks that the screen changes only with a present, and only as its record of changes
// says: the screen presented before, its erased rows blanked and its runs copied, is the
// screen; the rows noted blank hold only blank cells.
class CheckingDevice final : public support::NullDevice {
public:
    // Replays the record on the grid of the last present: a cell inside a run may hold anything,
    // while one outside must be blank if its row was erased, or else unchanged.
    void present(const Screen& screen, const ScreenChanges& changes) override {
        for (int r = 0; r < screenRows; ++r) {
            const bool erased = (changes.erased & (1u << r)) != 0;
            const bool run = (changes.runs & (1u << r)) != 0;
            if (run)
                require(0 <= changes.first[r] && changes.first[r] <= changes.last[r] && changes.last[r] < screenColumns,
                        "a run outside its row");
            for (int c = 0; c < screenColumns; ++c) {
                const Cell& now = screen.cells[r][c];
                // Comes before the run is skipped, so a row noted blank must be blank even where a
                // run covers it.
                if ((changes.blank & (1u << r)) != 0) require(now == blankCell, "a row noted blank holds a text");
                if (run && changes.first[r] <= c && c <= changes.last[r]) continue;
                const Cell& was = erased ? blankCell : presented[r][c];
                if (!(now == was)) violation("a cell changed outside the record of changes");
            }
        }
        std::memcpy(presented, screen.cells, sizeof presented);
    }
    bool pollKey(Key&) override { return false; }
    Key waitKey() override { violation("a key wait while writing"); }
    [[noreturn]] void fail(const char* report) override {
        std::fprintf(stderr, "console fuzz: the Console refused a request in range: %s\n", report);
        std::abort();
    }

    Grid presented{};
};

// Hands out the fuzzer's bytes in order. Past the end next() gives 0, so an operation cut short
// still completes before the loop sees done().
class Input {
public:
    Input(const std::uint8_t* data, std::size_t size) : data_(data), size_(size) {}
    bool done() const { return at_ >= size_; }
    std::uint8_t next() { return at_ < size_ ? data_[at_++] : 0; }
    // Up to 200 printable characters.
    std::string text() {
        // The first byte sets the length, the following ones the characters; 200 characters span
        // more than two rows, which exercises wrapping.
        std::string t(next() % 201u, ' ');
        for (char& ch : t) ch = static_cast<char>(32 + next() % 95);
        return t;
    }

private:
    const std::uint8_t* data_;
    std::size_t size_;
    std::size_t at_ = 0;
};

Text textOf(const std::string& s) { return Text(s.data(), static_cast<std::uint16_t>(s.size())); }

}  // namespace

// Applies each decoded operation to the Console and to the model, then compares the two. Console,
// device and model are made anew on each call, so no input depends on an earlier one.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    CheckingDevice device;
    Console console(device);
    Model model;
    console.setScreenMode(8);
    model.clear();
    model.colour = 15;

    Input in(data, size);
    while (!in.done()) {
        // Taken before the operation, since the row 25 checks compare against the state the write
        // began in.
        Grid before;
        std::memcpy(before, console.screen().cells, sizeof before);
        const int startRow = console.cursorRow();
        const int startColumn = console.cursorColumn();
        // Stays false for clears and mode changes, which may alter row 25 wherever the cursor is.
        bool writes = false;

        switch (in.next() % 9) {
            case 0: {
                // Row 25 is reached only by a move like this, as line ends stop at row 24.
                const int row = 1 + in.next() % 25;
                const int column = 1 + in.next() % 80;
                console.moveCursor(row, column);
                model.row = row;
                model.column = column;
                break;
            }
            case 1:
                model.colour = in.next() % 16;
                console.setForeground(model.colour);
                break;
            case 2: {
                const std::string t = in.text();
                console.printText(textOf(t));
                model.write(t);
                writes = true;
                break;
            }
            case 3: {
                const std::string t = in.text();
                console.printLine(textOf(t));
                model.write(t);
                model.lineEnd();
                writes = true;
                break;
            }
            case 4: {
                const std::uint8_t low = in.next();
                const auto number = static_cast<std::int16_t>(low | in.next() << 8);
                char form[16];
                // The expected form has a space in the sign's place and one after the digits: 5
                // gives " 5 ", -5 gives "-5 ". It is written as one text, so at column 79, with
                // room for two, " 5 " goes to the next line.
                std::snprintf(form, sizeof form, "%s%d ", number < 0 ? "" : " ", number);
                console.printNumber(number);
                model.write(form);
                model.lineEnd();
                writes = true;
                break;
            }
            case 5: {
                std::uint32_t value = 0;
                // The first byte is the highest: 0, 0, 1, 2 make 102 in hexadecimal, expected
                // without leading zeros.
                for (int i = 0; i < 4; ++i) value = value << 8 | in.next();
                const HexText hex = hexText(value);
                char form[16];
                std::snprintf(form, sizeof form, "%X", value);
                require(std::string(hex.digits, hex.length) == form, "hexText differs from the hexadecimal form");
                console.printText(hex);
                model.write(form);
                writes = true;
                break;
            }
            case 6:
                console.clearScreen();
                model.clear();
                break;
            case 7: {
                const int mode = in.next() % 2 == 0 ? 8 : 0;
                console.setScreenMode(mode);
                require(console.screen().mode == mode, "the screen model does not hold the mode set");
                model.clear();
                // A mode change also resets the foreground, to 15 in mode 8 and 7 in mode 0,
                // whereas clearScreen keeps the colour.
                model.colour = mode == 8 ? 15 : 7;
                break;
            }
            default: {
                // An empty line end: moves the cursor, draws nothing.
                console.printLine("");
                model.lineEnd();
                writes = true;
                break;
            }
        }

        const Screen& screen = console.screen();
        require(console.cursorRow() >= 1 && console.cursorRow() <= screenRows, "the cursor row left the grid");
        require(console.cursorColumn() >= 1 && console.cursorColumn() <= screenColumns + 1,
                "the cursor column left the grid");
        if (writes && startRow != 25)
            require(sameRow(before, screen.cells, 25), "row 25 changed by a write that began elsewhere");
        if (writes && startRow == 25) {
            // The cells left of the starting column: from column 41 the first 40 must be
            // unchanged, from column 81 the whole row.
            const std::size_t untouched = sizeof(Cell) * static_cast<std::size_t>(startColumn - 1);
            require(std::memcmp(before[24], screen.cells[24], untouched) == 0,
                    "row 25 changed before the column its write began at");
        }
        require(std::memcmp(screen.cells, device.presented, sizeof device.presented) == 0,
                "the screen changed without being presented");
        // The model keeps row 25's rule too, but the checks above run first and so name that fault
        // more exactly.
        require(std::memcmp(screen.cells, model.cells, sizeof model.cells) == 0,
                "the grid differs from the writing rules");
        require(console.cursorRow() == model.row && console.cursorColumn() == model.column,
                "the cursor differs from the writing rules");
        require(console.foreground() == model.colour, "the foreground differs from the one set");
    }
    return 0;
}
