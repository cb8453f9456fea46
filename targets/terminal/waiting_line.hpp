#pragma once
// The line that says, on the terminal, that the run waits for its image to come.
#include <string>

namespace quenlix {

// Shown on the terminal on standard output (checked and set up by checkTerminal) while
// the image's read waits, and cleared when it goes, before anything else is drawn. The
// keyboard is left alone: keys typed meanwhile wait for the run.
class WaitingLine {
public:
    // "program: waiting for the ROM image from standard input..." (or from "path", or
    // the memory image), the path left out where the line would not fit the terminal.
    WaitingLine(const char* program, bool rom, const std::string& path);
    ~WaitingLine();
    WaitingLine(const WaitingLine&) = delete;
    WaitingLine& operator=(const WaitingLine&) = delete;

    void show();

private:
    std::string text_;
    bool shown_ = false;
};

}  // namespace quenlix
