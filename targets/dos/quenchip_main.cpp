// QUENCHIP.COM: the plain-text messages of the ROM BIOS, segment F000.
#include "dos/dos_program.hpp"

extern "C" int dosMain() {
    return quenlix::runDosProgram({"QUENCHIP", quenlix::quenchipProfile, "segment F000, the ROM BIOS"});
}
