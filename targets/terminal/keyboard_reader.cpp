#include "terminal/keyboard_reader.hpp"

#include <sys/ioctl.h>
#include <unistd.h>

#include <cerrno>

namespace quenlix {

namespace {

timespec timespecOf(Nanoseconds span) {
    timespec t{};
    t.tv_sec = static_cast<time_t>(span / 1'000'000'000);
    t.tv_nsec = static_cast<long>(span % 1'000'000'000);
    return t;
}

}  // namespace

KeyboardReader::Waited KeyboardReader::wait(Nanoseconds timeout, char& byte, bool& woken) {
    woken = false;
    pollfd watched[2] = {{keyboard_, POLLIN, 0}, {wake_, POLLIN, 0}};
    const timespec limit = timespecOf(timeout < 0 ? 0 : timeout);
    const int ready = poll_(watched, wake_ < 0 ? 1 : 2, timeout == never ? nullptr : &limit, nullptr);
    if (ready < 0) {
        if (errno == EINTR) return Waited::nothing;
        error_ = errno;
        if (++failures_ >= persistentErrors) return Waited::failed;
        // A failure that passes (no memory for a moment) is waited out, a little at a time.
        const timespec pause = timespecOf(pauseAfterError);
        poll_(nullptr, 0, &pause, nullptr);
        return Waited::nothing;
    }
    failures_ = 0;
    if (ready == 0) return Waited::nothing;
    woken = wake_ >= 0 && (watched[1].revents & POLLIN) != 0;
    const short seen = watched[0].revents;
    if ((seen & POLLNVAL) != 0) {
        error_ = EBADF;
        return Waited::failed;
    }
    if ((seen & (POLLIN | POLLHUP | POLLERR)) == 0) return Waited::nothing;
    // A terminal may report a byte that is gone when read: a Ctrl-Z or Ctrl-C, taken as its
    // signal and flushed. The read would then wait for the next key, each signal meanwhile
    // restarting it, so that the Ctrl-Z is never acted on: only a byte that is there is read.
    int waiting = 0;
    if ((seen & (POLLHUP | POLLERR)) == 0 && ioctl(keyboard_, FIONREAD, &waiting) == 0 && waiting == 0)
        return Waited::nothing;
    const ssize_t n = read(keyboard_, &byte, 1);
    if (n == 1) return Waited::byte;
    if (n < 0 && (errno == EINTR || errno == EAGAIN)) return Waited::nothing;
    return Waited::closed;
}

}  // namespace quenlix
