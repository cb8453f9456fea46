#include "dos/dos_program.hpp"

#include "console/console.hpp"
#include "console/dos/bios_device.hpp"
#include "dos/dos_services.hpp"
#include "dos/far_memory.hpp"
#include "search/search_program.hpp"

namespace quenlix {

namespace {

void abortProgram(Text line) {
    dos::writeError(line);
    dos::exitProgram(1);
}

}  // namespace

int runDosProgram(const char* name, const ScanProfile& profile) {
    BiosDevice device(name, abortProgram);
    Console console(device);
    FarMemory memory;
    const int status = runSearchProgram(console, memory, profile);
    console.endProgram();
    return status;
}

}  // namespace quenlix
