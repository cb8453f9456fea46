// extractMessage alone, from every start offset of a segment built from the fuzzer's
// bytes, against a model written from the extraction rules: whether a message is
// found, its text and start, and the position each call leaves. Each call must read
// the bytes from its start on, one after another, and nothing past the segment.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "search/extract_message.hpp"

namespace {

using namespace quenlix;

constexpr std::uint32_t segmentBytes = 65536;
// A run is read 101 bytes at most, and one more byte ends it: the offsets before and
// after the fuzzer's bytes that can reach into them.
constexpr std::uint32_t reach = 102;

[[noreturn]] void violation(const char* what, std::uint32_t start) {
    std::fprintf(stderr, "extract fuzz: from offset %X: %s\n", static_cast<unsigned>(start), what);
    std::abort();
}

// The segment, read as a call must read it: from its start, each next byte in turn.
class InOrderSegment : public MemoryReader {
public:
    std::uint8_t readByte(std::uint16_t segment, std::uint16_t offset) override {
        if (segment != searched) violation("a byte read outside the searched segment", start);
        if (next >= segmentBytes) violation("a byte read past the segment's end", start);
        if (offset != next) violation("a byte read out of order", start);
        ++next;
        return bytes[offset];
    }

    std::uint32_t findMessage(std::uint16_t segment, std::uint32_t offset, std::uint32_t count, FoundMessage& found,
                              std::uint32_t& after) override {
        return findMessageOver(*this, segment, offset, count, found, after);
    }

    std::uint8_t bytes[segmentBytes]{};
    std::uint16_t searched = 0xF000;
    std::uint32_t start = 0;
    std::uint32_t next = 0;
};

// What one call gives, as the rules say.
struct Outcome {
    bool found = false;
    std::uint32_t length = 0;  // of the run gathered (the text when found)
    std::uint32_t position = 0;
};

// The rules over one segment, every start offset at once: runs of the bytes 32 to 122;
// a run of more than 100 gives nothing and leaves the position on the byte after its
// 101st; a shorter one leaves it on the byte that ended it, and is a message when it
// has none of $^%_&#:+-@" and *, a space, and 5 characters or more. A run still open at
// the segment's end is tested as gathered (the choice this program makes).
class Rules {
public:
    void read(const std::uint8_t* segment, std::uint32_t from, std::uint32_t to) {
        from_ = from;
        // Counted from the right, up to where no run can reach.
        const std::uint32_t end = to + reach < segmentBytes ? to + reach : segmentBytes;
        run_[end - from] = 0;
        bad_[end - from] = spaces_[end - from] = 0;
        for (std::uint32_t i = end; i-- > from;) {
            const std::uint8_t c = segment[i];
            const std::uint32_t k = i - from;
            const bool inRun = c >= 32 && c <= 122;
            run_[k] = inRun ? run_[k + 1] + 1 : 0;
            bad_[k] = bad_[k + 1] + (c != 0 && std::strchr("$^%_&#:+-@\"*", c) != nullptr ? 1 : 0);
            spaces_[k] = spaces_[k + 1] + (c == ' ' ? 1 : 0);
        }
    }

    Outcome at(std::uint32_t start) const {
        const std::uint32_t k = start - from_;
        Outcome out;
        out.length = run_[k];
        if (out.length > 100) {
            out.position = start + 101;
            return out;
        }
        out.position = start + out.length;
        const std::uint32_t bad = bad_[k] - bad_[k + out.length];
        const std::uint32_t spaces = spaces_[k] - spaces_[k + out.length];
        out.found = bad == 0 && spaces > 0 && out.length >= 5;
        return out;
    }

private:
    static constexpr std::uint32_t longest = 4096 + 3 * reach + 1;
    std::uint32_t from_ = 0;
    std::uint32_t run_[longest]{};
    std::uint32_t bad_[longest]{};
    std::uint32_t spaces_[longest]{};
};

}  // namespace

// First byte: bit 7 puts the rest flush against the segment's end, else it starts at the
// low 7 bits as an offset; second byte: the filler of the segment around it. Every
// offset is tested whose run can reach the fuzzer's bytes, and the one after them.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static InOrderSegment memory;
    static Rules rules;
    if (size < 2) return 0;
    const std::uint8_t* body = data + 2;
    const auto length = static_cast<std::uint32_t>(size - 2 < 4096 ? size - 2 : 4096);
    const std::uint32_t first = (data[0] & 0x80) != 0 ? segmentBytes - length : data[0] & 0x7F;
    const std::uint8_t filler = data[1];
    const std::uint32_t before = filler >= 32 && filler <= 122 ? reach : 1;

    const std::uint32_t from = first > before ? first - before : 0;
    const std::uint32_t to = first + length < segmentBytes ? first + length + 1 : segmentBytes;
    const std::uint32_t filled = to + reach < segmentBytes ? to + reach : segmentBytes;
    std::memset(memory.bytes + from, filler, filled - from);
    std::memcpy(memory.bytes + first, body, length);
    rules.read(memory.bytes, from, to);

    for (std::uint32_t start = from; start < to; ++start) {
        const Outcome expected = rules.at(start);
        memory.start = start;
        memory.next = start;
        std::uint32_t position = start;
        FoundMessage found;
        const bool got = extractMessage(memory, memory.searched, position, found);
        if (got != expected.found)
            violation(got ? "a message the rules reject" : "a message the rules find missed", start);
        if (position != expected.position) violation("the position left is not the rules'", start);
        if (memory.next != (position < segmentBytes ? position + 1 : segmentBytes))
            violation("the bytes read do not end at the byte that ended the run", start);
        if (!got) continue;
        if (found.startOffset != start) violation("the message's start is not where the call began", start);
        if (found.length != expected.length || std::memcmp(found.chars, memory.bytes + start, found.length) != 0)
            violation("the message's text is not the run's", start);
    }
    return 0;
}
