// What the compiler may call on its own: block moves and fills, and the entry of the
// abstract classes' tables. Block operations rely on ES = DS and the direction flag clear,
// which the start-up code establishes.
#include <cstddef>
#include <cstdint>

#include "dos/dos_services.hpp"

extern "C" {

void* memcpy(void* destination, const void* source, std::size_t count) {
    void* d = destination;
    asm volatile("rep movsb" : "+D"(d), "+S"(source), "+c"(count) : : "memory");
    return destination;
}

void* memmove(void* destination, const void* source, std::size_t count) {
    auto* d = static_cast<unsigned char*>(destination);
    auto* s = static_cast<const unsigned char*>(source);
    if (d <= s || d >= s + count) return memcpy(destination, source, count);
    // Overlapping with the destination above: copy from the last byte down.
    d += count - 1;
    s += count - 1;
    asm volatile("std\n\trep movsb\n\tcld" : "+D"(d), "+S"(s), "+c"(count) : : "memory");
    return destination;
}

void* memset(void* destination, int value, std::size_t count) {
    void* d = destination;
    asm volatile("rep stosb" : "+D"(d), "+c"(count) : "a"(value) : "memory");
    return destination;
}

int memcmp(const void* a, const void* b, std::size_t count) {
    auto* p = static_cast<const unsigned char*>(a);
    auto* q = static_cast<const unsigned char*>(b);
    for (std::size_t i = 0; i < count; ++i)
        if (p[i] != q[i]) return p[i] < q[i] ? -1 : 1;
    return 0;
}

// A call through an abstract class's table: a fault in the program itself.
[[noreturn]] void __cxa_pure_virtual() {
    quenlix::dos::writeError("internal error: pure virtual call\r\n");
    quenlix::dos::exitProgram(255);
}

}  // extern "C"
