/*
 * Runs one search program from command line to exit status, or prints its usage instead. The
 * command tail is tested first, so the usage path returns before a device or console exists.
 * Otherwise the search runs on a console over the BIOS device, and its result is returned once the
 * console has ended. A run the device cuts short leaves through endProgram and never comes back
 * here.
 */
#include "dos/dos_program.hpp"

#include "console/console.hpp"
#include "dos/bios/bios_device.hpp"
#include "dos/dos_services.hpp"
#include "dos/far_memory.hpp"
#include "search/search_program.hpp"

namespace quenlix {

namespace {

void endProgram(Text line, std::uint8_t status) {
    if (!line.empty()) dos::writeError(line);
    dos::exitProgram(status);
}

Text textOf(const char* text) {
    std::uint16_t n = 0;
    while (text[n] != 0) ++n;
    return Text(text, n);
}

// The name, then spaces up to the width of the longest name.
void writeName(Text name) {
    dos::writeOutput(name);
    // QUENLOW has 7 characters and gets one space, QUENCHIP has 8 and gets none. A longer name
    // gets none either, where 8 - 9 would wrap to a length of 65535.
    dos::writeOutput(Text("        ", static_cast<std::uint16_t>(name.length < 8 ? 8 - name.length : 0)));
}

void showUsage(const DosProgram& program) {
    const Text name = textOf(program.name);
    dos::writeOutput(name);
    dos::writeOutput(": the plain text in ");
    dos::writeOutput(textOf(program.searches));
    dos::writeOutput(".\r\n\r\n  ");
    writeName(name);
    dos::writeOutput(
        "      a title screen, then the walk over the segment: each message\r\n"
        "                  it finds waits for a key\r\n  ");
    writeName(name);
    dos::writeOutput(
        " /?   this text\r\n\r\n"
        "Any key ends the title screen and each message's pause. Ctrl-Break or Ctrl-C\r\n"
        "ends the program at once (exit status 2). Needs an 80386 or later and an EGA or\r\n"
        "VGA colour display. See README.TXT.\r\n");
}

}  // namespace

bool asksForUsage(Text commandLine) {
    std::uint16_t i = 0;
    while (i < commandLine.length && (commandLine[i] == ' ' || commandLine[i] == '\t')) ++i;
    if (i + 2 > commandLine.length || commandLine[i] != '/' || commandLine[i + 1] != '?') return false;
    // With a space before /? and nothing after, i is 1 and the length 3: the text ends here, and
    // reading commandLine[i + 2] would go past it.
    if (i + 2 == commandLine.length) return true;
    const char after = commandLine[i + 2];
    return after == ' ' || after == '\t' || after == '\r';
}

int runDosProgram(const DosProgram& program) {
    if (asksForUsage(dos::commandTail())) {
        showUsage(program);
        return 0;
    }
    BiosDevice device(program.name, endProgram);
    Console console(device);
    FarMemory memory;
    const int status = runSearchProgram(console, memory, program.profile);
    console.endProgram();
    return status;
}

}  // namespace quenlix
