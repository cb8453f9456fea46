#pragma once
// The few DOS services the programs and their test helpers use (int 21h).
#include <cstdint>

#include "console/text.hpp"

namespace quenlix::dos {

// Ends the program with the given exit status (function 4Ch).
[[noreturn]] void exitProgram(std::uint8_t status);

// Writes text to the standard error device, the console (function 40h, handle 2).
void writeError(Text text);
// Writes text to the standard output, which the command line may send to a file (handle 1).
void writeOutput(Text text);

// The command line after the program's name, as DOS left it in the program segment prefix.
Text commandTail();

// Creates (or truncates) the named file; returns its handle, or -1 on failure.
int createFile(const char* name);
// Writes length bytes of data; false unless all were written.
bool writeFile(int handle, const void* data, std::uint16_t length);
// Closes the handle; false when DOS reports an error.
bool closeFile(int handle);

}  // namespace quenlix::dos
