#include "dos/dos_program.hpp"

#include "console/console.hpp"
#include "console/dos/bios_device.hpp"
#include "memory/dos/far_memory.hpp"
#include "search/search_program.hpp"

namespace quenlix {

int runDosProgram(const char* name, const ScanProfile& profile) {
    BiosDevice device(name);
    Console console(device);
    FarMemory memory;
    const int status = runSearchProgram(console, memory, profile);
    console.endProgram();
    return status;
}

}  // namespace quenlix
