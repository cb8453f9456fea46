// Must not compile: a Text made from a character buffer would take the buffer's whole
// size, not what it holds.
#include "console/text.hpp"

quenlix::Text fromBuffer() {
    char buffer[16] = "ab";
    return buffer;
}
