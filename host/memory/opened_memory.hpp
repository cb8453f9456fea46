#pragma once
// A memory source made ready for a walk, or the report of why it could not be.
#include <memory>

#include "host/memory/window_memory.hpp"
#include "host/report.hpp"

namespace quenlix {

struct OpenedMemory {
    std::unique_ptr<WindowMemory> memory;  // null when problem says why
    Report problem;
};

}  // namespace quenlix
