#pragma once
// Turns the bytes a terminal sends for its keys into PC keystrokes, one per key: a
// character, or a zero character and the key's PC scan code for a key without one.
#include <cstddef>

#include "console/device.hpp"

namespace quenlix {

class KeyDecoder {
public:
    enum class Result { none, key, incomplete };

    // Appends bytes read from the terminal; returns how many fitted.
    std::size_t feed(const char* bytes, std::size_t count);
    // Room left for feed().
    std::size_t room() const { return capacity - end_; }

    // Takes the first whole key from the bytes fed so far into key. `incomplete` means
    // they begin a sequence that more bytes may finish: feed those and ask again, or
    // call takeIncomplete() once none came in time.
    Result next(Key& key);
    // Takes the started sequence as one key: a lone Escape, an Alt combination, or
    // the cut sequence (however much of it came) as a zero character.
    Key takeIncomplete();

private:
    static constexpr std::size_t capacity = 128;
    // Takes count bytes from the front.
    void consume(std::size_t count);
    // Gives taken as the key of the first length bytes.
    Result take(Key taken, std::size_t length, Key& key);

    // The first key by what its bytes begin with: a byte or a UTF-8 character; Escape
    // and O (SS3) and one byte; a control sequence (Escape and [, ECMA-48), however
    // long; the Linux console's Escape, [[ and a letter.
    Result plainKey(Key& key);
    Result ss3Key(Key& key);
    Result controlSequenceKey(Key& key);
    Result linuxConsoleKey(Key& key);
    // Drops the rest of a control sequence longer than the buffer, up to its end.
    Result skipControlSequence(Key& key);

    unsigned char bytes_[capacity]{};
    std::size_t end_ = 0;
    bool skipping_ = false;  // inside a control sequence whose start was dropped
};

}  // namespace quenlix
