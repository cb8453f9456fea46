#pragma once
// A memory source made ready for a walk, or the report of why it could not be.
#include <memory>
#include <string>

#include "terminal/memory/window_memory.hpp"
#include "terminal/report.hpp"

namespace quenlix {

struct OpenedMemory {
    std::unique_ptr<WindowMemory> memory;  // null when problem says why
    Report problem;
    std::string notice;  // not empty: what of the source the walk reads, said once to the user
};

}  // namespace quenlix
