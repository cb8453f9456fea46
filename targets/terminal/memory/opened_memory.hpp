#pragma once
// A memory source made ready for a walk, or the report of why it could not be.
#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "search/segment_copy.hpp"
#include "terminal/memory/physical_range.hpp"
#include "terminal/report.hpp"

namespace quenlix {

struct OpenedMemory {
    std::unique_ptr<SegmentCopy> memory;  // over bytes; null when problem says why
    Report problem;
    std::string notice;               // not empty: what of the source the walk reads, said once to the user
    std::vector<std::uint8_t> bytes;  // the segment's copy, segmentSize of them, which a move keeps in place
};

// The memory of a segment read into bytes (segmentSize of them), with the notice to say.
inline OpenedMemory segmentRead(std::vector<std::uint8_t> bytes, std::string notice = {}) {
    OpenedMemory opened;
    opened.bytes = std::move(bytes);
    opened.memory = std::make_unique<SegmentCopy>(opened.bytes.data());
    opened.notice = std::move(notice);
    return opened;
}

}  // namespace quenlix
