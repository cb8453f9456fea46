// The headers the portable code includes: with -m16 they need the compiler's 32-bit
// library headers as well (Debian's g++-multilib).
#include <cstddef>
#include <cstdint>

std::uint32_t widened(std::uint16_t value, std::size_t shift) { return static_cast<std::uint32_t>(value) << shift; }
