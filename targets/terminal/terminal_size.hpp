#pragma once
// The terminal's size as the system reports it.
namespace quenlix {

struct TerminalSize {
    int columnCount = 0;
    int rowCount = 0;
};

// The size of the terminal on standard output now; zeros when the system does not know it.
TerminalSize currentTerminalSize();

}  // namespace quenlix
