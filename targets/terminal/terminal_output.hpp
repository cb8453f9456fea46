#pragma once
// Terminfo (ncurses' libtinfo), set up and read here alone: the terminal's own strings,
// and the buffer that gathers what a frame sends, for one write.
#include <cstddef>
#include <cstdint>
#include <string>

namespace quenlix {

// What terminfo made of the terminal type TERM names.
enum class TerminfoSetup { ready, noDatabase, hardcopy, unknownType, cannotPlaceCursor };

// Sets terminfo up for the terminal on descriptor fd, of the type TERM names, and checks
// that it can place the cursor (cup). The only setupterm of the programs.
TerminfoSetup setUpTerminfo(int fd);

// The terminfo strings the device draws with, each null where the terminal has none, and
// the flags that tell how its cursor wraps. Rows and columns count from 0.
struct TerminalCapabilities {
    const char* cursorAddress = nullptr;     // cup: row, column
    const char* columnAddress = nullptr;     // hpa: column
    const char* rowAddress = nullptr;        // vpa: row
    const char* cursorHome = nullptr;        // home
    const char* carriageReturn = nullptr;    // cr
    const char* cursorRight = nullptr;       // cuf1
    const char* cursorLeft = nullptr;        // cub1
    const char* cursorUp = nullptr;          // cuu1
    const char* cursorDown = nullptr;        // cud1
    const char* cursorRightBy = nullptr;     // cuf: count
    const char* cursorLeftBy = nullptr;      // cub: count
    const char* cursorUpBy = nullptr;        // cuu: count
    const char* cursorDownBy = nullptr;      // cud: count
    const char* clearScreen = nullptr;       // clear: also homes the cursor
    const char* clearToScreenEnd = nullptr;  // ed
    const char* clearToLineEnd = nullptr;    // el
    const char* enterFullScreen = nullptr;   // smcup: the alternate screen
    const char* leaveFullScreen = nullptr;   // rmcup
    const char* hideCursor = nullptr;        // civis
    const char* showCursor = nullptr;        // cnorm
    const char* resetAttributes = nullptr;   // sgr0
    const char* bold = nullptr;              // bold
    const char* foreground = nullptr;        // setaf: ANSI colour number
    const char* background = nullptr;        // setab
    const char* oldForeground = nullptr;     // setf: red and blue swapped against setaf
    const char* oldBackground = nullptr;     // setb
    const char* autoMarginsOff = nullptr;    // rmam
    const char* autoMarginsOn = nullptr;     // smam
    bool autoMargins = false;                // am: a character in the last column wraps the cursor
    bool wrapsLate = false;                  // xenl: ... only once the next character comes
    bool erasesInBackground = false;         // bce: erased cells take the background colour in force
    int colours = 0;                         // colors, 0 for none
    // RGB: setaf and setab take a colour's red, green and blue, packed into its number;
    // directNumbers holds what they take for each PC colour.
    bool directColours = false;
    std::uint32_t directNumbers[16] = {};

    // The strings of the terminal that setUpTerminfo set up.
    static TerminalCapabilities fromTerminfo();
};

// The bytes that erase from the cursor to the line's end (el), padded as terminfo says;
// none where the terminal set up has no such capability.
std::string eraseToLineEndBytes();

// Frees the terminal that setUpTerminfo set up and what terminfo keeps for it; the strings
// of its TerminalCapabilities are gone then.
void releaseTerminfo();

// Bytes gathered for the terminal on descriptor fd and written in one go.
class TerminalOutput {
public:
    explicit TerminalOutput(int fd) : fd_(fd) {}
    TerminalOutput(const TerminalOutput&) = delete;
    TerminalOutput& operator=(const TerminalOutput&) = delete;

    // A capability with its numeric parameters, padded as terminfo says; nothing for a
    // null one.
    void emit(const char* capability, int p1 = 0, int p2 = 0);
    void put(char ch);
    // How many bytes emit() of the same would gather, padding aside; 0 for a null one.
    static std::size_t cost(const char* capability, int p1 = 0, int p2 = 0);

    const char* data() const { return bytes_; }
    std::size_t size() const { return size_; }
    // Forgets what was gathered, unwritten.
    void clear() { size_ = 0; }
    // Writes what was gathered to fd, however long the terminal takes it; what a terminal
    // that has gone does not take is dropped.
    void flush();

private:
    // More than any frame of 80 x 25 cells needs; a fuller buffer is written early.
    static constexpr std::size_t capacity = 16384;

    int fd_;
    char bytes_[capacity];
    std::size_t size_ = 0;
};

}  // namespace quenlix
