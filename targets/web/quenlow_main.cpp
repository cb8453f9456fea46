// quenlow in the web page: the plain-text messages of segment FFFF, as a ROM file covers it.
#include "web/web_program.hpp"

int main() { return quenlix::webMain({"quenlow", quenlix::quenlowProfile}); }
