// quenchip in the web page: the plain-text messages of segment F000 of a ROM file.
#include "web/web_program.hpp"

int main() { return quenlix::webMain({"quenchip", quenlix::quenchipProfile}); }
