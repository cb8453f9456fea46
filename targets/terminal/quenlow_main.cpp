// quenlow: the plain-text messages of segment FFFF, the top of the real-mode address space.
#include "terminal/host_main.hpp"

int main(int argc, char** argv) {
    return quenlix::hostMain(argc, argv,
                             {"quenlow", quenlix::quenlowProfile,
                              "segment FFFF of this PC's memory, the top of the real-mode address space, where DOS "
                              "keeps many of its messages"});
}
