#include "terminal/waiting_line.hpp"

#include <unistd.h>

#include "terminal/memory/image_memory.hpp"
#include "terminal/output.hpp"
#include "terminal/report.hpp"
#include "terminal/terminal_size.hpp"

// Last: term.h defines a macro for each capability's name.
#include <term.h>

namespace quenlix {

namespace {

// Where tputs sends the bytes of a capability.
std::string* capabilityBytes = nullptr;
int keepByte(int byte) {
    capabilityBytes->push_back(static_cast<char>(byte));
    return byte;
}

// The bytes that erase from the cursor to the line's end, or none where the terminal
// has no such capability.
std::string eraseToLineEnd() {
    std::string bytes;
    const char* erase = tigetstr("el");
    if (erase == nullptr || erase == reinterpret_cast<const char*>(-1)) return bytes;
    capabilityBytes = &bytes;
    tputs(erase, 1, keepByte);
    capabilityBytes = nullptr;
    return bytes;
}

}  // namespace

WaitingLine::WaitingLine(const char* program, bool rom, const std::string& path) {
    const std::string start = std::string(program) + ": waiting for the " + (rom ? "ROM" : "memory") + " image";
    text_ = start + (path == standardInputPath ? " from standard input..." : " from \"" + visible(path) + "\"...");
    // A line that wraps would be cleared only in part.
    if (static_cast<int>(text_.size()) >= currentTerminalSize().columnCount) text_ = start + "...";
}

WaitingLine::~WaitingLine() {
    if (!shown_) return;
    std::string erase = eraseToLineEnd();
    if (erase.empty()) erase = std::string(text_.size(), ' ') + "\r";
    writeStandardOutput("\r" + erase);
}

void WaitingLine::show() {
    shown_ = true;
    writeStandardOutput("\r" + text_);
}

}  // namespace quenlix
