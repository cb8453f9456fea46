#include "search/search_program.hpp"

#include "search/walk.hpp"

namespace quenlix {

static_assert(creditLine.length <= screenColumns, "the credit line is written on row 25 and must not scroll");
static_assert(dedicationLines[0].length <= screenColumns && dedicationLines[1].length <= screenColumns);
static_assert(contactLine.length <= screenColumns);

int SearchRun::runSequence(const ScanProfile& profile) {
    console_.setScreenMode(graphicsMode);
    console_.clearScreen();
    showTitleScreen(profile);
    showSearchHeader(profile);
    walkSegment(position, [&](std::uint32_t& at) { scanSteps(profile, at, segmentSize); });
    showCompletionScreen(profile);
    return 0;
}

void SearchRun::showTitleScreen(const ScanProfile& profile) {
    for (;;) {
        console_.moveCursor(2, 1);
        // Blue to yellow for the title line, blue to bright white below it: never black.
        console_.setForeground(static_cast<int>(console_.randomUnit().scaledFloor(yellow)) + blue);
        console_.printLine(profile.titleLine);

        const int clockColour = static_cast<int>(roundedSeconds(console_.clockSeconds()) % brightWhite) + blue;
        console_.moveCursor(5, 2);
        console_.setForeground(clockColour);
        console_.printLine(titlePromptLine);
        if (!profile.titleExtraLine.empty()) {
            console_.moveCursor(6, 2);
            console_.printLine(profile.titleExtraLine);
        }

        console_.moveCursor(24, 1);
        console_.setForeground(lightGrey);
        console_.printText(pressKeyLine);
        console_.moveCursor(25, 1);
        console_.printText(creditLine);

        if (console_.pollKey().length != 0) break;
    }
    console_.clearScreen();
}

void SearchRun::showSearchHeader(const ScanProfile& profile) {
    console_.moveCursor(2, 1);
    console_.setForeground(brightWhite);
    console_.printLine(profile.searchingLine);
    if (!profile.noteLine.empty()) {
        for (int i = 0; i < 3; ++i) console_.printLine("");
        console_.printLine(profile.noteLine);
    } else {
        console_.printLine("");
    }
    position = 0;
    segment = profile.segment;
}

void SearchRun::scanStep(const ScanProfile& profile, std::uint32_t& at) { scanSteps(profile, at, 1); }

void SearchRun::scanSteps(const ScanProfile& profile, std::uint32_t& at, std::uint32_t limit) {
    for (;;) {
        // The steps that start no message leave the screen and the cursor as they are but
        // for the glyphs they draw, so their bytes are read in one go and the glyphs drawn
        // after, in order; a go of stepsReadAtOnce keeps the glyphs within a frame of their
        // steps on the slowest PC.
        std::uint32_t count = limit < segmentSize - at ? limit : segmentSize - at;
        if (count > stepsReadAtOnce) count = stepsReadAtOnce;
        FoundMessage found;
        std::uint32_t next = 0;
        const std::uint32_t quiet = memory_.findMessage(segment, at, count, found, next);
        const bool reports = quiet < count && next < segmentSize;
        takeSteps(reports ? quiet + 1 : quiet);
        if (!reports) {
            limit -= quiet;
            if (limit == 0 || next >= segmentSize) {
                at = next - 1;  // on the last step's last byte, as the walk leaves it
                return;
            }
            at = next;
            continue;
        }
        // On the byte that ended the message, or at the segment's end.
        at = found.startOffset + std::uint32_t{found.length};
        showMessageReport(found, profile);
        limit -= quiet + 1;
        if (limit == 0 || at + 1 >= segmentSize) return;
        ++at;  // as the walk adds 1 after each step
    }
}

void SearchRun::takeSteps(std::uint32_t steps) {
    while (const int glyph = spinnerCount.advanceToGlyph(steps)) drawGlyph(glyph);
    // Each step's moves to rows 1 and 3 leave the cursor at row 3.
    console_.moveCursor(3, 1);
}

void SearchRun::drawGlyph(int glyph) {
    console_.moveCursor(1, 1);
    console_.printLine(spinnerGlyphs[glyph - 1]);
}

void SearchRun::showMessageReport(const FoundMessage& found, const ScanProfile& profile) {
    const Text text = found.text();
    console_.setForeground(red);
    console_.printLine("");
    console_.printLine("Message found at chip segment/offset:");
    console_.printText(profile.locationPrefix);
    console_.printText(hexText(found.startOffset));
    console_.printLine("***");
    console_.printLine("");
    console_.setForeground(cyan);
    console_.printLine("The message reads:");
    console_.printLine("");
    console_.setForeground(yellow);
    console_.printText(" ");
    console_.printLine(text);
    console_.printLine("");
    console_.setForeground(cyan);
    console_.printLine("Length is:");
    console_.printNumber(static_cast<std::int16_t>(text.length));
    console_.printLine("or");
    console_.printText(" ");
    console_.printText(hexText(text.length));
    console_.printLine(" in hexdecimal.");
    console_.printLine("");
    console_.printLine("");
    console_.setForeground(lightGrey);
    console_.printLine("Press a key");
    console_.waitKey();
    console_.clearScreen();
    console_.moveCursor(2, 1);
    console_.setForeground(brightWhite);
    console_.printLine(profile.searchingLine);
    console_.printLine("");
}

void SearchRun::showCompletionScreen(const ScanProfile& profile) {
    console_.setScreenMode(textMode);
    console_.clearScreen();
    console_.printLine("");
    console_.printLine(profile.completionLine);
    console_.printLine("");
    console_.printLine(dedicationLines[0]);
    console_.printLine(dedicationLines[1]);
    console_.printLine("");
    console_.printLine(contactLine);
    console_.printLine("");
}

int runSearchProgram(Console& console, MemoryReader& memory, const ScanProfile& profile) {
    SearchRun run(console, memory);
    return run.runSequence(profile);
}

}  // namespace quenlix
