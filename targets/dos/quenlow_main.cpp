// QUENLOW.COM: the plain-text messages of segment FFFF, the top of the real-mode address space.
#include "dos/dos_program.hpp"

extern "C" int dosMain() {
    return quenlix::runDosProgram(
        {"QUENLOW", quenlix::quenlowProfile, "segment FFFF, where DOS keeps many of its messages"});
}
