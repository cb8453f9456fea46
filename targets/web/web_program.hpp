#pragma once
// The entry of both programs in the web page's ROM view: the ROM file the page was given,
// placed as a PC maps its system ROM, the listing of what a walk finds, then the run on
// the page's canvas.
#include "search/scan_profile.hpp"

namespace quenlix {

struct WebProgram {
    const char* name;  // what its lines on the page begin with, as on the terminal
    const ScanProfile& profile;
};

// Runs the program over the page's file and returns its exit status: the run's own, or 1
// when the file cannot be used (the page is told why, and nothing is drawn). When the page
// asks for the listing alone (of the file as a ROM, or of the file as the segment itself),
// only the listing is sent, and the status is 0.
int webMain(const WebProgram& program);

}  // namespace quenlix
