/*
 * Gathers text in a fixed buffer and sends it to a file descriptor in large writes. append fills
 * the buffer and calls writeBuffer when it is full; finish sends the rest and turns the stored
 * errno into a Report, so text may stay unsent until finish is called.
 */
#include "terminal/output.hpp"

#include <cerrno>
#include <cstring>
#include <poll.h>
#include <unistd.h>

namespace quenlix {

Output::Output(int fd) : fd_(fd) {}

void Output::append(std::string_view text) {
    while (!text.empty() && !ended_) {
        if (used_ == capacity) writeBuffer();
        const std::size_t n = text.size() < capacity - used_ ? text.size() : capacity - used_;
        std::memcpy(buffer_ + used_, text.data(), n);
        used_ += n;
        text.remove_prefix(n);
    }
}

void Output::writeBuffer() {
    std::size_t done = 0;
    while (done < used_ && !ended_) {
        const ssize_t n = write(fd_, buffer_ + done, used_ - done);
        if (n > 0) {
            done += static_cast<std::size_t>(n);
        } else if (n < 0 && errno == EINTR) {
            continue;
        } else if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
            // A non-blocking output whose reader is slow: wait for room, as a blocking write would.
            pollfd room{fd_, POLLOUT, 0};
            // A poll cut short by a signal is no failure: the loop goes round and tries the write
            // again.
            if (poll(&room, 1, -1) < 0 && errno != EINTR) {
                ended_ = true;
                error_ = errno;
            }
        } else {
            ended_ = true;
            if (n == 0)
                error_ = EIO;  // a write that takes nothing would never end
            else if (errno != EPIPE)
                error_ = errno;
        }
    }
    // Emptied after a failure too, so append has room again and its loop ends by ended_.
    used_ = 0;
}

Report Output::finish() {
    if (!ended_) writeBuffer();
    if (error_ != 0) return {"cannot write to standard output", std::strerror(error_)};
    return {};
}

Report writeStandardOutput(std::string_view text) {
    Output output(STDOUT_FILENO);
    output.append(text);
    return output.finish();
}

}  // namespace quenlix
