#pragma once
// The run sequence of both programs: title, search header, the walk of scan steps with
// the progress glyph and message reports, and the completion screen.
#include <cstdint>

#include "console/console.hpp"
#include "search/extract_message.hpp"
#include "search/memory_reader.hpp"
#include "search/scan_profile.hpp"
#include "search/spinner_count.hpp"

namespace quenlix {

// The progress glyphs, one character each, drawn as spinnerCount gives them (1 to glyphCount).
inline constexpr char spinnerGlyphs[glyphCount + 1] = "|/-\\|/-\\";

// The most steps the walk reads before it draws their glyphs: a 386 takes them in a few
// milliseconds, well within a frame.
inline constexpr std::uint32_t stepsReadAtOnce = 4096;

// One run: its Console, its memory and the run-wide values. The walk takes its steps in one
// go (scanSteps), reading the bytes of the steps that start no message in runs; scanStep is
// the single step.
class SearchRun {
public:
    SearchRun(Console& console, MemoryReader& memory) : console_(console), memory_(memory) {}

    // The run sequence, from display set-up to completion screen; returns the exit status, 0.
    int runSequence(const ScanProfile& profile);
    // Draws the title in passes until a keystroke is taken, then clears the screen.
    void showTitleScreen(const ScanProfile& profile);
    // Draws the search header, sets position to 0 and fixes the segment.
    void showSearchHeader(const ScanProfile& profile);
    // One step of the walk at position; never writes position itself.
    void scanStep(const ScanProfile& profile, std::uint32_t& position);
    // The step at position and the steps after it, up to limit steps in all or the
    // segment's end, exactly as that many scanSteps with 1 added to position after each but
    // the last would take them. Leaves position for the walk to add 1 to.
    void scanSteps(const ScanProfile& profile, std::uint32_t& position, std::uint32_t limit);
    // Counts steps steps, each drawing its glyph, if any, then moves the cursor to row 3 as
    // every step does.
    void takeSteps(std::uint32_t steps);
    // Draws glyph (1 to glyphCount) at row 1, column 1.
    void drawGlyph(int glyph);
    // Draws the report, waits for a keystroke, clears and draws the search line again.
    void showMessageReport(const FoundMessage& found, const ScanProfile& profile);
    // Text mode and the completion lines; nothing is drawn after it.
    void showCompletionScreen(const ScanProfile& profile);

    std::uint32_t position = 0;
    std::uint16_t segment = 0;
    SpinnerCount spinnerCount;

private:
    Console& console_;
    MemoryReader& memory_;
};

// The deliverables' entry: one run with the given profile; returns the exit status.
int runSearchProgram(Console& console, MemoryReader& memory, const ScanProfile& profile);

}  // namespace quenlix
