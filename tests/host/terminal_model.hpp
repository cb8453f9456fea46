#pragma once
// A model of a terminal of the xterm family for the tests: the screen of cells that the
// bytes a program sends make, by the rules of ECMA-48 and the DEC terminals, written from
// those rules and not from the programs' own code. It knows the controls and sequences
// that terminfo's common entries use, and records any other it meets.
#include <string>
#include <string_view>
#include <vector>

namespace quenlix::test {

// A colour given by its red, green and blue (0xRRGGBB), as a ModelCell holds it: above
// every palette index.
constexpr int rgbColour(unsigned rgb) { return 0x1000000 + static_cast<int>(rgb & 0xFFFFFF); }

struct ModelCell {
    char ch = ' ';
    int fg = -1;  // -1: the terminal's own colour; else a palette index, or an rgbColour
    int bg = -1;
    bool bold = false;
};

class TerminalModel {
public:
    // autoWraps: a character in the last column wraps the cursor (am); wrapsLate: only once
    // the next character comes (xenl); lineFeedReturns: the output modes add a carriage
    // return to every line feed (ONLCR); erasesInBackground: erased and scrolled-in cells
    // take the background colour in force (bce), else the terminal's own.
    TerminalModel(int rows, int columns, bool autoWraps, bool wrapsLate, bool lineFeedReturns, bool erasesInBackground)
        : rows_(rows),
          columns_(columns),
          autoWraps_(autoWraps),
          wrapsLate_(wrapsLate),
          lineFeedReturns_(lineFeedReturns),
          erasesInBackground_(erasesInBackground),
          cells_(static_cast<std::size_t>(rows * columns)) {}

    // The bytes may be split anywhere, even inside a sequence, because the state and the collected
    // text last between calls.
    void feed(std::string_view bytes) {
        for (const char b : bytes) take(static_cast<unsigned char>(b));
    }

    // The indexes are not checked: with 80 columns, row 0 and column 80 would give the first cell
    // of row 1.
    const ModelCell& at(int row, int column) const { return cells_[static_cast<std::size_t>(row * columns_ + column)]; }
    int row() const { return row_; }
    int column() const { return column_; }
    bool alternate() const { return alternate_; }
    bool cursorShown() const { return cursorShown_; }
    int scrolls() const { return scrolls_; }
    // The sequences the model does not know, each as it came.
    const std::vector<std::string>& unknown() const { return unknown_; }

private:
    ModelCell& cell(int row, int column) { return cells_[static_cast<std::size_t>(row * columns_ + column)]; }
    ModelCell erased() const { return ModelCell{' ', -1, erasesInBackground_ ? pen_.bg : -1, false}; }

    void take(unsigned char b) {
        if (state_ == State::escape) return escaped(b);
        if (state_ == State::sequence) return sequence(b);
        // The byte after ESC ( or ESC ) names a character set. It is swallowed here, or it would
        // be printed as a letter.
        if (state_ == State::charset) {
            state_ = State::ground;
            return;
        }
        switch (b) {
            case 0x1B: state_ = State::escape; return;
            case '\r': column_ = 0, pending_ = false; return;
            // Without the output mode's carriage return the cursor stays in its column, one row
            // down.
            case '\n':
                lineFeed();
                if (lineFeedReturns_) column_ = 0;
                return;
            case '\b':
                if (column_ > 0) --column_;
                pending_ = false;
                return;
            case 0x07:
            case 0x0E:
            case 0x0F:
            case 0x18: return;
            default: break;
        }
        // Anything outside printable ASCII is recorded byte by byte and leaves the cursor where it
        // is.
        if (b < 0x20 || b >= 0x7F) return unknown_.push_back(std::string(1, static_cast<char>(b)));
        // The wrap put off by the last column happens now. On 80 columns the 80th character leaves
        // the cursor at column 79, and the 81st goes to column 0 of the next row.
        if (pending_) {
            column_ = 0;
            lineFeed();
        }
        ModelCell& c = cell(row_, column_);
        // Copies the pen's colours and boldness, then the next line puts in the character.
        c = pen_;
        c.ch = static_cast<char>(b);
        if (column_ < columns_ - 1) {
            ++column_;
        } else if (autoWraps_ && wrapOn_) {
            // The difference shows in the bottom-right cell: a late wrap leaves the screen still
            // until another character comes, an immediate one scrolls it at once.
            if (wrapsLate_) {
                pending_ = true;
            } else {
                column_ = 0;
                lineFeed();
            }
        }
    }

    // Leaves the column alone, so callers that want the row's start set it themselves. On the last
    // row the screen scrolls instead of the cursor moving.
    void lineFeed() {
        pending_ = false;
        if (row_ < rows_ - 1) {
            ++row_;
            return;
        }
        ++scrolls_;
        // Going from the top down, each row is copied up before it is itself overwritten.
        for (int r = 0; r < rows_ - 1; ++r)
            for (int c = 0; c < columns_; ++c) cell(r, c) = cell(r + 1, c);
        for (int c = 0; c < columns_; ++c) cell(rows_ - 1, c) = erased();
    }

    void escaped(unsigned char b) {
        // Back to ground first, so that only the cases that expect more bytes need to set a state.
        state_ = State::ground;
        switch (b) {
            case '[': state_ = State::sequence, text_ = "\x1b["; return;
            case '(':
            case ')': state_ = State::charset; return;
            // Only the position is saved, not the pen. A restore with nothing saved goes to the
            // top left.
            case '7': saved_[0] = row_, saved_[1] = column_; return;
            case '8': row_ = saved_[0], column_ = saved_[1], pending_ = false; return;
            case 'M':
                if (row_ > 0) --row_;
                pending_ = false;
                return;
            case 'E':
                column_ = 0;
                lineFeed();
                return;
            case '=':
            case '>': return;
            default: unknown_.push_back(std::string("\x1b") + static_cast<char>(b));
        }
    }

    void sequence(unsigned char b) {
        text_ += static_cast<char>(b);
        if (b < 0x40 || b > 0x7E) return;
        state_ = State::ground;
        const bool privateMode = text_.size() > 2 && text_[2] == '?';
        // Parameters between semicolons, each with its sub-parameters between colons.
        std::vector<std::vector<int>> groups(1);
        int value = -1;
        for (std::size_t i = privateMode ? 3 : 2; i + 1 < text_.size(); ++i) {
            const char ch = text_[i];
            if (ch >= '0' && ch <= '9') {
                value = (value < 0 ? 0 : value * 10) + (ch - '0');
            } else if (ch == ';' || ch == ':') {
                groups.back().push_back(value);
                value = -1;
                if (ch == ';') groups.emplace_back();
            }
        }
        groups.back().push_back(value);
        std::vector<int> p;
        for (const std::vector<int>& group : groups) p.push_back(group[0]);
        auto param = [&](std::size_t i, int otherwise) { return i < p.size() && p[i] >= 0 ? p[i] : otherwise; };
        auto clampRow = [&](int r) { return r < 0 ? 0 : r >= rows_ ? rows_ - 1 : r; };
        auto clampColumn = [&](int c) { return c < 0 ? 0 : c >= columns_ ? columns_ - 1 : c; };
        if (privateMode) return mode(b == 'h', param(0, 0));
        pending_ = pending_ && b == 'm';
        switch (b) {
            case 'H':
            case 'f': row_ = clampRow(param(0, 1) - 1), column_ = clampColumn(param(1, 1) - 1); return;
            case 'G': column_ = clampColumn(param(0, 1) - 1); return;
            case 'd': row_ = clampRow(param(0, 1) - 1); return;
            case 'A': row_ = clampRow(row_ - param(0, 1)); return;
            case 'B': row_ = clampRow(row_ + param(0, 1)); return;
            case 'C': column_ = clampColumn(column_ + param(0, 1)); return;
            case 'D': column_ = clampColumn(column_ - param(0, 1)); return;
            case 'J': {
                const int from = param(0, 0) == 2 ? 0 : row_ * columns_ + column_;
                for (int i = from; i < rows_ * columns_; ++i) cells_[static_cast<std::size_t>(i)] = erased();
                return;
            }
            case 'K':
                for (int c = column_; c < columns_; ++c) cell(row_, c) = erased();
                return;
            case 'X':
                for (int c = column_; c < columns_ && c < column_ + param(0, 1); ++c) cell(row_, c) = erased();
                return;
            case 'm': return attributes(groups);
            case 'r': row_ = 0, column_ = 0; return;
            case 'h':
            case 'l': return;  // insert mode and the like: never set here
            default: unknown_.push_back(text_);
        }
    }

    void mode(bool set, int number) {
        switch (number) {
            case 25: cursorShown_ = set; return;
            case 7: wrapOn_ = set; return;
            case 1: return;  // cursor keys' mode
            case 1049:
                alternate_ = set;
                // Entering the alternate screen blanks the cells. Leaving it changes only the
                // flag.
                if (set)
                    for (ModelCell& c : cells_) c = ModelCell{};
                return;
            default: unknown_.push_back(text_);
        }
    }

    void attributes(const std::vector<std::vector<int>>& groups) {
        std::vector<int> p;
        for (const std::vector<int>& group : groups) p.push_back(group[0]);
        auto rgb = [](int r, int g, int b) {
            const bool valid = r >= 0 && r < 256 && g >= 0 && g < 256 && b >= 0 && b < 256;
            return valid ? rgbColour(static_cast<unsigned>(r << 16 | g << 8 | b)) : -2;
        };
        for (std::size_t i = 0; i < p.size(); ++i) {
            const int a = p[i] < 0 ? 0 : p[i];
            const std::vector<int>& sub = groups[i];
            int* colour = a == 38 ? &pen_.fg : a == 48 ? &pen_.bg : nullptr;
            // ITU T.416's forms, 38:2:[space]:r:g:b and 38:5:n, and the older 38;2;r;g;b.
            if (colour != nullptr && sub.size() > 1) {
                const std::size_t n = sub.size();
                if (sub[1] == 5 && n == 3)
                    *colour = sub[2];
                else if (sub[1] == 2 && (n == 5 || n == 6))
                    *colour = rgb(sub[n - 3], sub[n - 2], sub[n - 1]);
                else
                    unknown_.push_back(text_);
                continue;
            }
            if (colour != nullptr && i + 4 < p.size() && p[i + 1] == 2) {
                *colour = rgb(p[i + 2], p[i + 3], p[i + 4]);
                i += 4;
                continue;
            }
            if (a == 0)
                pen_ = ModelCell{};
            else if (a == 1)
                pen_.bold = true;
            else if (a == 22)
                pen_.bold = false;
            else if (a == 10)
                continue;  // the primary font
            else if (a >= 30 && a <= 37)
                pen_.fg = a - 30;
            else if (a == 39)
                pen_.fg = -1;
            else if (a >= 40 && a <= 47)
                pen_.bg = a - 40;
            else if (a == 49)
                pen_.bg = -1;
            else if (a >= 90 && a <= 97)
                pen_.fg = a - 90 + 8;
            else if (a >= 100 && a <= 107)
                pen_.bg = a - 100 + 8;
            else if ((a == 38 || a == 48) && i + 2 < p.size() && p[i + 1] == 5) {
                (a == 38 ? pen_.fg : pen_.bg) = p[i + 2];
                i += 2;
            } else {
                unknown_.push_back(text_);
            }
        }
    }

    enum class State { ground, escape, sequence, charset };
    int rows_, columns_;
    bool autoWraps_, wrapsLate_, lineFeedReturns_, erasesInBackground_;
    // Row after row, so a cell is at row * columns_ + column.
    std::vector<ModelCell> cells_;
    State state_ = State::ground;
    // Holds the sequence from its ESC on, and is still whole when mode or attributes record it as
    // unknown.
    std::string text_;
    int row_ = 0, column_ = 0;
    bool pending_ = false;  // a character in the last column waits to wrap
    bool wrapOn_ = true;
    bool alternate_ = false, cursorShown_ = true;
    int saved_[2] = {0, 0};
    int scrolls_ = 0;
    ModelCell pen_;
    std::vector<std::string> unknown_;
};

}  // namespace quenlix::test
