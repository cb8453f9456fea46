#pragma once
// Standard output through one buffer, for what the programs print instead of screens.
#include <cstddef>
#include <string_view>

#include "terminal/report.hpp"

namespace quenlix {

class Output {
public:
    // Writes to fd, which stays open when the output goes; a non-blocking fd that is full
    // is waited for, as a blocking one would be.
    explicit Output(int fd);
    Output(const Output&) = delete;
    Output& operator=(const Output&) = delete;

    // Gathers text, writing the buffer whenever it is full. After a closed pipe or a
    // failed write, text is dropped.
    void append(std::string_view text);
    // Writes what is gathered. Returns the report of the first write that failed; a
    // closed pipe (the reader has gone, as after "| head -1") is no failure: the output
    // just ends there. Where SIGPIPE has its default action, that signal ends the
    // program at the write instead.
    Report finish();

private:
    void writeBuffer();

    static constexpr std::size_t capacity = 8192;
    int fd_;
    char buffer_[capacity];
    std::size_t used_ = 0;
    bool ended_ = false;  // a closed pipe or a failed write: nothing more is written
    int error_ = 0;       // the failed write's errno; 0 for none or a closed pipe
};

// Writes text to standard output; the report says why it could not be written.
Report writeStandardOutput(std::string_view text);

}  // namespace quenlix
