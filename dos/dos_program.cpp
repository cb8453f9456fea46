/*
 * Joins the shared run to DOS, with a BIOS device under the Console and real memory behind the
 * reader.
 */
#include "dos/dos_program.hpp"

#include "console/console.hpp"
#include "console/dos/bios_device.hpp"
#include "dos/dos_services.hpp"
#include "dos/far_memory.hpp"
#include "search/search_program.hpp"

namespace quenlix {

namespace {

// Given to the device as its way to end the program; an empty line writes no error.
void endProgram(Text line, std::uint8_t status) {
    if (!line.empty()) dos::writeError(line);
    dos::exitProgram(status);
}

}  // namespace

int runDosProgram(const char* name, const ScanProfile& profile) {
    BiosDevice device(name, endProgram);
    Console console(device);
    FarMemory memory;
    const int status = runSearchProgram(console, memory, profile);
    console.endProgram();
    return status;
}

}  // namespace quenlix
