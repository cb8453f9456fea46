// Whole walks of a 64 KB segment with a device that answers every pause at once: over
// SeaBIOS's last 64 KB, over random bytes and over a segment of messages only.
//   walk_benchmark [benchmark options] [BIOS_FILE]   (default /usr/share/seabios/bios.bin)
#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdio>
#include <cstring>

#include "bench/instant_device.hpp"
#include "bench/segment_memory.hpp"
#include "search/search_program.hpp"
#include "search/segment_copy.hpp"

namespace {

using namespace quenlix;

// One whole run per iteration: a title pass, the walk, the completion screen.
void walk(benchmark::State& state, SegmentCopy* memory) {
    long reports = 0;
    for (auto _ : state) {
        bench::InstantDevice device;
        Console console(device);
        benchmark::DoNotOptimize(runSearchProgram(console, *memory, quenchipProfile));
        reports = device.reports;
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * segmentSize);
    state.counters["reports"] = static_cast<double>(reports);
}

void fillRandom(std::uint8_t (&bytes)[segmentSize]) {
    std::uint32_t s = 12345;
    for (auto& b : bytes) {
        s = s * 1103515245u + 12345u;
        b = static_cast<std::uint8_t>(s >> 16);
    }
}

// Back-to-back messages, each ended by a zero byte.
void fillMessages(std::uint8_t (&bytes)[segmentSize]) {
    static constexpr char message[] = "Press any key to continue";
    for (std::uint32_t i = 0; i < segmentSize; ++i) bytes[i] = static_cast<std::uint8_t>(message[i % sizeof message]);
}

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (argc > 2) {
        std::fprintf(stderr, "usage: walk_benchmark [benchmark options] [BIOS_FILE]\n");
        return 2;
    }
    const char* bios = argc == 2 ? argv[1] : "/usr/share/seabios/bios.bin";
    static std::uint8_t seabiosBytes[segmentSize], randomBytes[segmentSize], messageBytes[segmentSize];
    if (const char* why = bench::loadSegment(bios, false, seabiosBytes)) {
        std::fprintf(stderr, "walk_benchmark: %s: %s (Debian's package seabios installs it)\n", bios, why);
        return 1;
    }
    fillRandom(randomBytes);
    fillMessages(messageBytes);
    static SegmentCopy seabios(seabiosBytes), random(randomBytes), messages(messageBytes);
    benchmark::RegisterBenchmark("walk/seabios_last_64k", walk, &seabios)->Unit(benchmark::kMicrosecond);
    benchmark::RegisterBenchmark("walk/random_bytes", walk, &random)->Unit(benchmark::kMicrosecond);
    benchmark::RegisterBenchmark("walk/messages_only", walk, &messages)->Unit(benchmark::kMicrosecond);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
