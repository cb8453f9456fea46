#pragma once
// Terminfo set up for a terminal type in a test, as checkTerminal sets it up for the one
// the program runs on (term.h's macros stay in its own file).
namespace quenlix::test {

// Sets up type's entry (output to /dev/null); false where the database has none.
bool setUpTerminfo(const char* type);
// Frees the entry set up last.
void endTerminfo();

}  // namespace quenlix::test
