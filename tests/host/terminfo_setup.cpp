/*
 * Loads and frees a terminfo entry; the two functions share the library's global cur_term.
 */
#include "tests/host/terminfo_setup.hpp"

#include <fcntl.h>
#include <unistd.h>

#include <term.h>

namespace quenlix::test {

bool setUpTerminfo(const char* type) {
    const int fd = open("/dev/null", O_WRONLY | O_CLOEXEC);
    int status = 0;
    // Given a status pointer, setupterm returns its errors instead of printing them and exiting.
    const bool ok = setupterm(type, fd, &status) == 0;
    close(fd);
    return ok;
}

void endTerminfo() {
    if (cur_term != nullptr) del_curterm(cur_term);
}

}  // namespace quenlix::test
