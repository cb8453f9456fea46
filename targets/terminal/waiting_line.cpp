/*
 * Composes the text once, writes it without a newline so the cursor stays on its line, and blanks
 * it there on destruction.
 */
#include "terminal/waiting_line.hpp"

#include <unistd.h>

#include "terminal/memory/image_memory.hpp"
#include "terminal/output.hpp"
#include "terminal/report.hpp"
#include "terminal/terminal_output.hpp"
#include "terminal/terminal_size.hpp"

namespace quenlix {

WaitingLine::WaitingLine(const char* program, bool rom, const std::string& path) {
    const std::string start = std::string(program) + ": waiting for the " + (rom ? "ROM" : "memory") + " image";
    // An unknown width comes back as 0, so the test below then drops the path too.
    text_ = start + (path == standardInputPath ? " from standard input..." : " from \"" + visible(path) + "\"...");
    // A line that wraps would be cleared only in part.
    if (static_cast<int>(text_.size()) >= currentTerminalSize().columnCount) text_ = start + "...";
}

WaitingLine::~WaitingLine() {
    if (!shown_) return;
    std::string erase = eraseToLineEndBytes();
    // With no erase sequence, one space per byte covers the text, and the return brings the cursor
    // back.
    if (erase.empty()) erase = std::string(text_.size(), ' ') + "\r";
    writeStandardOutput("\r" + erase);
}

void WaitingLine::show() {
    shown_ = true;
    writeStandardOutput("\r" + text_);
}

}  // namespace quenlix
