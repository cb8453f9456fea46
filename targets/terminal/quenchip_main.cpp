// quenchip: the plain-text messages of segment F000, the ROM BIOS.
#include "terminal/host_main.hpp"

int main(int argc, char** argv) {
    return quenlix::hostMain(argc, argv,
                             {"quenchip", quenlix::quenchipProfile, "segment F000 of this PC's memory, the ROM BIOS"});
}
