#include "terminal/run_memory.hpp"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>
#include <sys/mman.h>
#include <sys/resource.h>
#include <unistd.h>
#if defined(__GLIBC__)
#include <malloc.h>
#endif

namespace quenlix {

namespace {

// About five times the most a run was measured to hold at once (some 200 KB).
constexpr std::size_t runHeap = std::size_t{1} << 20;
// Five times the deepest the run's calls were seen to reach below the entry (setupterm's
// reading of the terminal's entry, some 50 KB).
constexpr std::size_t runStack = std::size_t{256} << 10;

// Grows the stack runStack deep below the caller: a touch of its far end makes the system
// extend the stack down to it, and only that page takes memory.
[[gnu::noinline]] void growStack() {
    volatile char depth[runStack];
    depth[0] = 0;
    static_cast<void>(depth[0]);
}

const char* programName = "quenlix";
Device* deviceInUse = nullptr;

}  // namespace

bool reserveRunMemory() {
    // The stack grows as calls need it, and where a limit on the address space refuses
    // that, the program dies by SIGSEGV: the room is looked for, then taken at once.
    void* room = mmap(nullptr, runStack, PROT_NONE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (room == MAP_FAILED) return false;
    munmap(room, runStack);
    growStack();
#if defined(__GLIBC__)
    // Raised so that the block below comes from the heap, not from a mapping of its own
    // that the free would unmap, and stays in the heap once freed.
    mallopt(M_MMAP_THRESHOLD, 2 * runHeap);
    mallopt(M_TRIM_THRESHOLD, 4 * runHeap);
#endif
    void* heap = std::malloc(runHeap);
    if (heap == nullptr) return false;
    std::free(heap);
    return true;
}

void endRunOutOfMemory(const char* program) {
    programName = program;
    std::set_new_handler(endOutOfMemory);
}

void setDeviceInUse(Device* device) { deviceInUse = device; }

void endOutOfMemory() {
    char report[160];
    const char* why = std::strerror(ENOMEM);
    rlimit space{};
    rlimit data{};
    if (getrlimit(RLIMIT_AS, &space) == 0 && space.rlim_cur != RLIM_INFINITY)
        std::snprintf(report, sizeof report, "cannot get the memory the run needs: %s (ulimit -v allows %llu KB)", why,
                      static_cast<unsigned long long>(space.rlim_cur / 1024));
    else if (getrlimit(RLIMIT_DATA, &data) == 0 && data.rlim_cur != RLIM_INFINITY)
        std::snprintf(report, sizeof report, "cannot get the memory the run needs: %s (ulimit -d allows %llu KB)", why,
                      static_cast<unsigned long long>(data.rlim_cur / 1024));
    else
        std::snprintf(report, sizeof report, "cannot get the memory the run needs: %s", why);
    if (deviceInUse != nullptr) deviceInUse->fail(report);
    char line[256];
    const int length = std::snprintf(line, sizeof line, "%s: %s\n", programName, report);
    if (length > 0) {
        const ssize_t written = write(STDERR_FILENO, line, static_cast<std::size_t>(length));
        static_cast<void>(written);
    }
    _exit(1);
}

}  // namespace quenlix
