/*
 * Checks how KeyboardReader::wait ends: with a byte, with nothing, at the keyboard's end, or with
 * a failure. Pipes stand for the keyboard and the wake-up descriptor, so a test decides what is
 * readable before it waits. Where real descriptors cannot produce a condition on demand, a poll
 * function passed to the constructor does; failingPoll is steered and observed through the globals
 * failures and calls, which a test sets before it builds the reader.
 */
#include "terminal/keyboard_reader.hpp"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cerrno>
#include <string>

namespace quenlix {
namespace {

using Waited = KeyboardReader::Waited;
constexpr Nanoseconds aMoment = 1'000'000;

// A pipe standing for the keyboard, both ends closed at the end.
struct Pipe {
    int ends[2] = {-1, -1};
    Pipe() { EXPECT_EQ(pipe2(ends, O_CLOEXEC), 0); }
    ~Pipe() {
        for (int fd : ends)
            if (fd >= 0) close(fd);
    }
    void send(const std::string& bytes) {
        ASSERT_EQ(write(ends[1], bytes.data(), bytes.size()), ssize_t(bytes.size()));
    }
    void closeWriting() {
        close(ends[1]);
        // Marks the end as closed, so the destructor does not close a number that may since belong
        // to another descriptor.
        ends[1] = -1;
    }
    // Bytes still unread in the pipe.
    std::string left() {
        // The writing end is usually still open, so without O_NONBLOCK the read after the last
        // byte would block instead of ending the loop.
        fcntl(ends[0], F_SETFL, O_NONBLOCK);
        std::string rest;
        char b;
        while (read(ends[0], &b, 1) == 1) rest += b;
        return rest;
    }
};

TEST(KeyboardReaderTest, ReadsOneByteAWaitAndLeavesTheRest) {
    Pipe keyboard;
    KeyboardReader reader(keyboard.ends[0]);
    keyboard.send("xecho hi\r");
    char byte = 0;
    // Starts true so that the check below proves wait clears it.
    bool woken = true;
    EXPECT_EQ(reader.wait(never, byte, woken), Waited::byte);
    EXPECT_EQ(byte, 'x');
    EXPECT_FALSE(woken);
    EXPECT_EQ(keyboard.left(), "echo hi\r");
}

TEST(KeyboardReaderTest, TimeOutWakeUpAndTheKeyboardsEnd) {
    Pipe keyboard, wake;
    KeyboardReader reader(keyboard.ends[0], wake.ends[0]);
    char byte = 0;
    bool woken = false;
    EXPECT_EQ(reader.wait(aMoment, byte, woken), Waited::nothing) << "nothing came in time";
    EXPECT_FALSE(woken);
    wake.send("w");
    EXPECT_EQ(reader.wait(never, byte, woken), Waited::nothing);
    EXPECT_TRUE(woken) << "the wake-up byte ends the wait, and stays for the caller to drain";
    keyboard.closeWriting();
    // The wake-up byte is still unread, so both descriptors have something to report and the
    // keyboard's end must win.
    EXPECT_EQ(reader.wait(never, byte, woken), Waited::closed);
}

// A stand-in for ppoll that fails with ENOMEM the given number of times in a row, then
// finds nothing; counts its calls, the pauses after failures among them.
int failures = 0;
int calls = 0;
int failingPoll(pollfd*, nfds_t count, const timespec*, const sigset_t*) {
    ++calls;
    if (count == 0) return 0;  // the pause after a failure
    if (failures > 0) {
        --failures;
        errno = ENOMEM;
        return -1;
    }
    return 0;
}

TEST(KeyboardReaderTest, APollErrorThatPersistsEndsTheReadingOneThatPassesDoesNot) {
    char byte = 0;
    bool woken = false;
    {
        failures = KeyboardReader::persistentErrors - 1;
        KeyboardReader reader(0, -1, failingPoll);
        for (int i = 0; i < KeyboardReader::persistentErrors - 1; ++i)
            ASSERT_EQ(reader.wait(never, byte, woken), Waited::nothing) << "failure " << i + 1;
        EXPECT_EQ(reader.wait(never, byte, woken), Waited::nothing) << "the poll works again";
        // A second run one short of the limit: had the successful poll not reset the count, the
        // first failure here would already return failed.
        failures = KeyboardReader::persistentErrors - 1;
        for (int i = 0; i < KeyboardReader::persistentErrors - 1; ++i)
            ASSERT_EQ(reader.wait(never, byte, woken), Waited::nothing) << "failures are counted in a row";
    }
    failures = KeyboardReader::persistentErrors;
    calls = 0;
    KeyboardReader reader(0, -1, failingPoll);
    Waited waited = Waited::nothing;
    // Counts the waits before the failure; the bound of 1000 keeps the test from hanging if none
    // is ever reported.
    int waits = 0;
    while ((waited = reader.wait(never, byte, woken)) == Waited::nothing && waits < 1000) ++waits;
    EXPECT_EQ(waited, Waited::failed);
    EXPECT_EQ(waits, KeyboardReader::persistentErrors - 1);
    EXPECT_EQ(reader.error(), ENOMEM);
    // With a limit of 3 this is 5 calls: three failing polls and the two pauses between them.
    EXPECT_EQ(calls, 2 * KeyboardReader::persistentErrors - 1) << "a pause after every failure but the last";
}

// A stand-in for ppoll that finds the keyboard readable, as a terminal may report it for a
// Ctrl-Z that it then takes as its signal and flushes.
int readablePoll(pollfd* watched, nfds_t count, const timespec*, const sigset_t*) {
    for (nfds_t i = 0; i < count; ++i) watched[i].revents = i == 0 ? POLLIN : 0;
    return 1;
}

TEST(KeyboardReaderTest, AByteReportedThatIsNotThereIsNotWaitedFor) {
    Pipe keyboard;
    KeyboardReader reader(keyboard.ends[0], -1, readablePoll);
    char byte = 0;
    bool woken = false;
    // The pipe is empty with its writing end open, so a plain blocking read after this poll would
    // never return.
    EXPECT_EQ(reader.wait(never, byte, woken), Waited::nothing) << "the wait ends, for the caller to see its signals";
    keyboard.send("k");
    EXPECT_EQ(reader.wait(never, byte, woken), Waited::byte);
    EXPECT_EQ(byte, 'k');
}

TEST(KeyboardReaderTest, AKeyboardDescriptorThatIsClosedFails) {
    Pipe keyboard;
    const int fd = keyboard.ends[0];
    close(fd);
    keyboard.ends[0] = -1;
    // The reader gets a number that is already closed; ppoll itself does not fail on one but marks
    // its entry POLLNVAL.
    KeyboardReader reader(fd);
    char byte = 0;
    bool woken = false;
    EXPECT_EQ(reader.wait(never, byte, woken), Waited::failed);
    EXPECT_EQ(reader.error(), EBADF);
}

}  // namespace
}  // namespace quenlix
