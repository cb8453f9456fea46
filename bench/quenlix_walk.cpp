// quenlix_walk FILE: a whole quenchip run, headless, over a 64 KB file as the segment:
// one title pass, the walk with every report's pause answered at once, the completion
// screen. Prints the number of reports. For timing the run as a whole process.
#include <cstdio>

#include "bench/instant_device.hpp"
#include "bench/segment_memory.hpp"
#include "search/search_program.hpp"
#include "search/segment_copy.hpp"

int main(int argc, char** argv) {
    using namespace quenlix;
    if (argc != 2 || argv[1][0] == '-') {
        std::fprintf(stderr, "usage: quenlix_walk FILE   (FILE: exactly 64 KB, searched as the segment)\n");
        return 2;
    }
    static std::uint8_t bytes[segmentSize];
    if (const char* why = bench::loadSegment(argv[1], true, bytes)) {
        std::fprintf(stderr, "quenlix_walk: %s: %s\n", argv[1], why);
        return 1;
    }
    SegmentCopy memory(bytes);
    bench::InstantDevice device;
    Console console(device);
    const int status = runSearchProgram(console, memory, quenchipProfile);
    std::printf("%ld reports\n", device.reports);
    return status;
}
