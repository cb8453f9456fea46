#include "terminal/listing.hpp"

#include <cstdio>
#include <string_view>

#include "search/walk.hpp"
#include "terminal/output.hpp"

namespace quenlix {

Report writeListing(MemoryReader& memory, std::uint16_t segment, int fd) {
    Output output(fd);
    listMessages(memory, segment, [&](const FoundMessage& found) {
        char place[32];
        const int n = std::snprintf(place, sizeof place, "%04X:%04X\t%u\t", unsigned{segment},
                                    unsigned{found.startOffset}, unsigned{found.length});
        output.append(std::string_view(place, static_cast<std::size_t>(n)));
        output.append(std::string_view(found.chars, found.length));
        output.append("\n");
    });
    return output.finish();
}

}  // namespace quenlix
