#include "terminal/listing.hpp"

#include <string_view>

#include "search/listing_line.hpp"
#include "search/walk.hpp"
#include "terminal/output.hpp"

namespace quenlix {

Report writeListing(MemoryReader& memory, std::uint16_t segment, int fd) {
    Output output(fd);
    listMessages(memory, segment, [&](const FoundMessage& found) {
        char line[listingLineSize];
        output.append(std::string_view(line, formatListingLine(segment, found, line)));
        output.append("\n");
    });
    return output.finish();
}

}  // namespace quenlix
