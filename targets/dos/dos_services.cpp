#include "dos/dos_services.hpp"

#include "dos/bios/interrupt.hpp"

// Laid out by DOS at offset 80h of the program segment: a length byte, then the characters.
extern "C" const unsigned char __command_tail[];

namespace quenlix::dos {

namespace {

// A pointer as the 16-bit offset DOS expects in DS-relative registers.
std::uint16_t offsetOf(const void* p) { return static_cast<std::uint16_t>(reinterpret_cast<std::uintptr_t>(p)); }

}  // namespace

void exitProgram(std::uint8_t status) {
    interrupt<0x21>({.ax = word(0x4C, status)});
    __builtin_unreachable();
}

void writeError(Text text) {
    constexpr int standardError = 2;
    writeFile(standardError, text.chars, text.length);
}

void writeOutput(Text text) {
    constexpr int standardOutput = 1;
    writeFile(standardOutput, text.chars, text.length);
}

Text commandTail() {
    std::uint16_t length = __command_tail[0];
    if (length > 126) length = 126;
    return Text(reinterpret_cast<const char*>(__command_tail + 1), length);
}

int createFile(const char* name) {
    Registers r = interrupt<0x21>({.ax = word(0x3C, 0), .cx = 0, .dx = offsetOf(name)});
    return r.carry ? -1 : r.ax;
}

bool writeFile(int handle, const void* data, std::uint16_t length) {
    Registers r = interrupt<0x21>(
        {.ax = word(0x40, 0), .bx = static_cast<std::uint16_t>(handle), .cx = length, .dx = offsetOf(data)});
    return !r.carry && r.ax == length;
}

bool closeFile(int handle) {
    return !interrupt<0x21>({.ax = word(0x3E, 0), .bx = static_cast<std::uint16_t>(handle)}).carry;
}

}  // namespace quenlix::dos
