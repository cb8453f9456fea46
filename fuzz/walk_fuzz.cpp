// The whole walk over a segment made from the fuzzer's bytes, with a keystroke always
// waiting. Every offset must be read once, in order, and every report on the screen
// must be exactly the next one a straightforward model of the scan rules predicts; the
// listing's walk must meet the same messages.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "console/console.hpp"
#include "search/search_program.hpp"
#include "search/segment_copy.hpp"
#include "search/walk.hpp"
#include "support/null_device.hpp"

namespace {

using namespace quenlix;

constexpr std::uint32_t segmentBytes = 65536;

[[noreturn]] void violation(const char* what) {
    std::fprintf(stderr, "walk fuzz: %s\n", what);
    std::abort();
}

void require(bool ok, const char* what) {
    if (!ok) violation(what);
}

std::string str(Text text) { return std::string(text.chars, text.length); }

// A segment that refuses any read but the next offset of the walk, in its own segment.
class CheckedSegment : public MemoryReader {
public:
    std::uint8_t readByte(std::uint16_t segment, std::uint16_t offset) override {
        require(segment == searched, "a byte read outside the searched segment");
        require(offset == nextOffset, "an offset read twice, skipped or out of order");
        ++nextOffset;
        return bytes[offset];
    }

    std::uint32_t findMessage(std::uint16_t segment, std::uint32_t offset, std::uint32_t count, FoundMessage& found,
                              std::uint32_t& next) override {
        return findMessageOver(*this, segment, offset, count, found, next);
    }

    std::uint8_t bytes[segmentBytes]{};
    std::uint16_t searched = 0;
    std::uint32_t nextOffset = 0;
};

// One report the model expects: the step of the walk that finds it, and the message.
struct Expected {
    std::uint32_t step;
    std::uint32_t offset;
    std::string text;
};

// The model's own reading of the rules: runs of bytes 32..122; a message has 5 to 100
// of the 79 allowed characters and a space; a run longer than 100 is dropped 101 at a
// time with the byte after each dropped piece skipped.
constexpr char allowedCharacters[] = " !'(),./0123456789;<=>?ABCDEFGHIJKLMNOPQRSTUVWXYZ[\\]`abcdefghijklmnopqrstuvwxyz";
static_assert(sizeof allowedCharacters - 1 == 79);

bool isRunByte(std::uint8_t b) { return b >= 32 && b <= 122; }

bool isMessage(const std::uint8_t* chars, std::uint32_t length) {
    if (length < 5 || length > 100) return false;
    bool space = false;
    for (std::uint32_t i = 0; i < length; ++i) {
        if (std::memchr(allowedCharacters, chars[i], sizeof allowedCharacters - 1) == nullptr) return false;
        space = space || chars[i] == ' ';
    }
    return space;
}

struct ModelWalk {
    std::vector<Expected> reports;
    std::uint32_t steps = 0;
    std::uint32_t endPosition = 0;
};

ModelWalk modelWalk(const std::uint8_t* bytes) {
    // runLength[i]: run bytes from i on, up to the segment's end.
    static std::uint32_t runLength[segmentBytes + 1];
    runLength[segmentBytes] = 0;
    for (std::uint32_t i = segmentBytes; i-- > 0;) runLength[i] = isRunByte(bytes[i]) ? runLength[i + 1] + 1 : 0;

    ModelWalk walk;
    std::uint32_t p = 0;
    while (p < segmentBytes) {
        ++walk.steps;
        const std::uint32_t n = runLength[p];
        if (n == 0) {
            p += 1;
        } else if (n > 100) {
            p += 102;
        } else {
            if (isMessage(bytes + p, n)) walk.reports.push_back({walk.steps, p, std::string(bytes + p, bytes + p + n)});
            p += n + 1;
        }
    }
    walk.endPosition = p;
    return walk;
}

// The glyph in row 1 while the report of step `step` waits: the last one drawn by the
// steps after the previous report's clear, or none.
char expectedGlyph(std::uint32_t previousStep, std::uint32_t step) {
    static constexpr char glyphs[] = "|/-\\|/-\\";
    for (std::uint32_t t = step; t > previousStep; --t) {
        const std::uint32_t count = (t - 1) % 269 + 1;
        if (count % 30 == 0 && count <= 240) return glyphs[count / 30 - 1];
    }
    return 0;
}

class ScreenPicture {
public:
    void place(int row, int column, const std::string& text, std::uint8_t colour) {
        for (std::size_t i = 0; i < text.size(); ++i)
            cells[row - 1][column - 1 + static_cast<int>(i)] = Cell{text[i], colour};
    }
    Cell cells[screenRows][screenColumns]{};
};

std::string hex(std::uint32_t value) {
    char digits[16];
    std::snprintf(digits, sizeof digits, "%X", value);
    return digits;
}

// The whole screen while a report waits for its keystroke, and the cursor row.
ScreenPicture expectedReport(const Expected& e, const ScanProfile& profile, bool first, char glyph, int& cursorRow) {
    ScreenPicture s;
    if (glyph != 0) s.place(1, 1, std::string(1, glyph), 15);
    s.place(2, 1, str(profile.searchingLine), 15);
    if (first && !profile.noteLine.empty()) s.place(6, 1, str(profile.noteLine), 15);
    s.place(4, 1, "Message found at chip segment/offset:", 4);
    s.place(5, 1, str(profile.locationPrefix) + hex(e.offset) + "***", 4);
    s.place(7, 1, "The message reads:", 3);
    s.place(9, 1, " ", 14);
    const std::size_t n = e.text.size();
    int extra = 0;
    if (n <= 79) {
        s.place(9, 2, e.text, 14);
    } else {
        s.place(10, 1, e.text.substr(0, 80), 14);
        if (n > 80) s.place(11, 1, e.text.substr(80), 14);
        extra = n == 80 ? 1 : 2;
    }
    s.place(11 + extra, 1, "Length is:", 3);
    s.place(12 + extra, 1, " " + std::to_string(n) + " ", 3);
    s.place(13 + extra, 1, "or", 3);
    s.place(14 + extra, 1, " " + hex(static_cast<std::uint32_t>(n)) + " in hexdecimal.", 3);
    s.place(17 + extra, 1, "Press a key", 7);
    cursorRow = 18 + extra;
    return s;
}

void dumpScreens(const Screen& shown, const ScreenPicture& wanted) {
    for (int r = 0; r < screenRows; ++r) {
        std::string got, want;
        for (int c = 0; c < screenColumns; ++c) {
            got += shown.cells[r][c].ch;
            want += wanted.cells[r][c].ch;
        }
        std::fprintf(stderr, "%2d shown  |%s|\n%2d wanted |%s|\n", r + 1, got.c_str(), r + 1, want.c_str());
        for (int c = 0; c < screenColumns; ++c)
            if (!(shown.cells[r][c] == wanted.cells[r][c]))
                std::fprintf(stderr, "   column %d: '%c' in colour %d, wanted '%c' in colour %d\n", c + 1,
                             shown.cells[r][c].ch, shown.cells[r][c].fg, wanted.cells[r][c].ch, wanted.cells[r][c].fg);
    }
}

// Answers every poll and wait at once and checks each report against the model.
class CheckingDevice final : public support::NullDevice {
public:
    CheckingDevice(const ModelWalk& model, const ScanProfile& profile) : model_(model), profile_(profile) {}

    void setMode(int mode) override { modes.push_back(mode); }
    void present(const Screen& screen, const ScreenChanges&) override { shown_ = &screen; }
    bool pollKey(Key& key) override {
        ++polls;
        key = anyKey;
        return true;
    }
    Key waitKey() override {
        require(shown_ != nullptr && console != nullptr, "a wait before anything was presented");
        require(waits < model_.reports.size(), "a report the model does not expect");
        const Expected& e = model_.reports[waits];
        const std::uint32_t previousStep = waits == 0 ? 0 : model_.reports[waits - 1].step;
        int cursorRow = 0;
        const ScreenPicture wanted =
            expectedReport(e, profile_, waits == 0, expectedGlyph(previousStep, e.step), cursorRow);
        if (std::memcmp(&shown_->cells, &wanted.cells, sizeof wanted.cells) != 0) {
            std::fprintf(stderr, "report %zu (offset %X):\n", waits + 1, e.offset);
            dumpScreens(*shown_, wanted);
            violation("a report that differs from the model's");
        }
        require(console->cursorRow() == cursorRow && console->cursorColumn() == 1, "the report's cursor is misplaced");
        ++waits;
        return extendedKey(0x3B);
    }
    ClockTime clockTime() override { return ClockTime{4321}; }
    [[noreturn]] void fail(const char* report) override {
        std::fprintf(stderr, "walk fuzz: the Console refused a request: %s\n", report);
        std::abort();
    }

    const Console* console = nullptr;
    std::vector<int> modes;
    std::size_t waits = 0;
    int polls = 0;

private:
    const ModelWalk& model_;
    const ScanProfile& profile_;
    const Screen* shown_ = nullptr;
};

// First byte: the profile (bit 7) and how the rest fills the segment (repeated, from
// offset 0 with filler after it, or ending at offset 65535 with filler before it).
// Second byte: the filler.
const ScanProfile& fillSegment(const std::uint8_t* data, std::size_t size, std::uint8_t* segment) {
    const std::uint8_t control = size > 0 ? data[0] : 0;
    const std::uint8_t filler = size > 1 ? data[1] : 0;
    const std::uint8_t* body = size > 2 ? data + 2 : nullptr;
    const std::size_t length = size > 2 ? (size - 2 < segmentBytes ? size - 2 : segmentBytes) : 0;

    std::memset(segment, filler, segmentBytes);
    if (length > 0) {
        switch (control % 3) {
            case 0:
                for (std::uint32_t i = 0; i < segmentBytes; ++i) segment[i] = body[i % length];
                break;
            case 1: std::memcpy(segment, body, length); break;
            default: std::memcpy(segment + segmentBytes - length, body, length); break;
        }
    }
    return (control & 0x80) != 0 ? quenlowProfile : quenchipProfile;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static CheckedSegment memory;
    const ScanProfile& profile = fillSegment(data, size, memory.bytes);
    memory.searched = profile.segment;
    memory.nextOffset = 0;

    const ModelWalk model = modelWalk(memory.bytes);
    CheckingDevice device(model, profile);
    Console console(device);
    device.console = &console;
    SearchRun run(console, memory);
    const int status = run.runSequence(profile);

    require(status == 0, "the run ended with a status other than 0");
    require(device.polls == 1, "a waiting keystroke did not end the title after one pass");
    require(device.waits == model.reports.size(), "a report the model expects was never shown");
    require(memory.nextOffset == segmentBytes, "the walk did not read every offset of the segment");
    require(run.position == model.endPosition, "the walk ended with position elsewhere than the model");
    require(run.spinnerCount.value() == static_cast<int>((model.steps - 1) % 269 + 1),
            "the walk took a different number of steps");
    require(device.modes == std::vector<int>({8, 0}), "the display modes were not 8 then 0");

    // The listing walks the same way and meets exactly the model's messages, in order.
    memory.nextOffset = 0;
    std::size_t listed = 0;
    listMessages(memory, profile.segment, [&](const FoundMessage& found) {
        require(listed < model.reports.size(), "a listed message the model does not expect");
        const Expected& e = model.reports[listed++];
        require(found.startOffset == e.offset && str(found.text()) == e.text,
                "a listed message that differs from the model's");
    });
    require(listed == model.reports.size(), "a message the model expects was never listed");
    require(memory.nextOffset == segmentBytes, "the listing did not read every offset of the segment");

    // A SegmentCopy of the same bytes, with its own loops, shows and lists the same.
    SegmentCopy copy(memory.bytes);
    CheckingDevice copyDevice(model, profile);
    Console copyConsole(copyDevice);
    copyDevice.console = &copyConsole;
    SearchRun copyRun(copyConsole, copy);
    require(copyRun.runSequence(profile) == 0, "the run over a copy ended with a status other than 0");
    require(copyDevice.waits == model.reports.size(), "a report the model expects was never shown from a copy");
    require(copyRun.position == model.endPosition, "the walk of a copy ended elsewhere than the model");
    listed = 0;
    listMessages(copy, profile.segment, [&](const FoundMessage& found) {
        require(listed < model.reports.size(), "a message listed from a copy that the model does not expect");
        const Expected& e = model.reports[listed++];
        require(found.startOffset == e.offset && str(found.text()) == e.text,
                "a message listed from a copy that differs from the model's");
    });
    require(listed == model.reports.size(), "a message the model expects was never listed from a copy");
    return 0;
}
