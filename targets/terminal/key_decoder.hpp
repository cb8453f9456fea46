#pragma once
// Turns the bytes a terminal sends for its keys into PC keystrokes, one per key however
// the terminal spells it: a character, or a zero character and the key's PC scan code for
// a key without one. What a terminal sends that is no key (a mouse report, an answer
// string) is one keystroke without a character too, however long.
#include <cstddef>

#include "console/device.hpp"
#include "terminal/monotonic_clock.hpp"

namespace quenlix {

class KeyDecoder {
public:
    enum class Result { none, key, incomplete };

    // utf8: the terminal sends UTF-8, where bytes 80-9F only continue characters; else
    // they are the 8-bit forms of the escape sequences' openings (9B for Escape [, ...).
    explicit KeyDecoder(bool utf8 = true) : utf8_(utf8) {}

    // Appends bytes read from the terminal; returns how many fitted.
    std::size_t feed(const char* bytes, std::size_t count);
    // Room left for feed().
    std::size_t room() const { return capacity - end_; }

    // Takes the first whole key from the bytes fed so far into key. `incomplete` means
    // they begin a sequence that more bytes may finish: feed those and ask again, or
    // call takeIncomplete() once none came in time.
    Result next(Key& key);
    // Takes the started sequence as what came of it: a lone Escape, an Alt combination,
    // or the cut sequence (however much of it came) as one key without a character.
    Key takeIncomplete();

private:
    static constexpr std::size_t capacity = 128;

    // The kinds of sequence a terminal sends: a control sequence (Escape [, ECMA-48), a
    // single shift 3 (Escape O), and a control string up to its terminator (Escape ] for
    // an operating system command, P, _, ^ and X for the others).
    enum class Kind { none, controlSequence, singleShift, controlString };
    struct Opening {
        Kind kind = Kind::none;
        std::size_t length = 0;   // of the opening's bytes
        bool incomplete = false;  // more bytes are needed to tell
    };
    // What the bytes from at open.
    Opening openingAt(std::size_t at) const;
    // The end of the character that begins at at: a byte, or a UTF-8 character whole.
    // incomplete when more bytes are needed to tell.
    std::size_t characterEnd(std::size_t at, bool& incomplete) const;

    // Takes count bytes from the front.
    void consume(std::size_t count);
    // Gives taken as the key of the first length bytes.
    Result take(Key taken, std::size_t length, Key& key);

    // The first key by what its bytes begin with, starting at at (after an Escape that
    // holds Alt down, given as modifiers, for control sequences and single shifts).
    Result plainKey(Key& key);
    Result escapeKey(Key& key);
    Result controlSequenceKey(std::size_t at, std::size_t openingLength, int modifiers, Key& key);
    Result singleShiftKey(std::size_t at, std::size_t openingLength, int modifiers, Key& key);
    Result controlStringKey(std::size_t openingLength, Key& key);
    // Where a control string that starts at from ends: past its terminator, or at a byte
    // that cuts it (the next key's first); SIZE_MAX while it goes on past the bytes fed.
    std::size_t controlStringEnd(std::size_t from) const;
    // The rest of a sequence longer than the buffer, dropped up to its end.
    Result skipRest(Key& key);
    // Drops a control string's bytes fed so far, but for a last byte that may begin its terminator.
    void dropString();

    bool utf8_;
    unsigned char bytes_[capacity]{};
    std::size_t end_ = 0;
    // Inside a sequence of that kind whose start was dropped for its length.
    Kind skipping_ = Kind::none;
};

// The keys of the bytes as they arrive: a sequence whose bytes stop coming is taken as
// cut short once escapeWait has passed since its latest byte.
class KeyStream {
public:
    KeyStream(bool utf8, Nanoseconds escapeWait) : decoder_(utf8), escapeWait_(escapeWait) {}

    std::size_t room() const { return decoder_.room(); }
    // Appends bytes that arrived at now; returns how many fitted.
    std::size_t feed(const char* bytes, std::size_t count, Nanoseconds now);
    // Takes the next whole key at now: true. Else false, with due the time to ask again
    // though no byte comes (never when no sequence is started).
    bool take(Key& key, Nanoseconds now, Nanoseconds& due);

private:
    KeyDecoder decoder_;
    Nanoseconds escapeWait_;
    Nanoseconds latestByte_ = 0;
};

// The wait for the rest of a sequence after its latest byte: ESCDELAY's milliseconds,
// where escdelay (its value, null when unset) is a number, as ncurses takes it; else
// defaultEscapeWait, which a slow link's arrow key fits in.
inline constexpr Nanoseconds defaultEscapeWait = 100 * nanosecondsPerMillisecond;
Nanoseconds escapeWaitFrom(const char* escdelay);

}  // namespace quenlix
