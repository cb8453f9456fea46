// The real-PC view's listing: what the emulated PC's segment (F000 for quenchip, FFFF for
// quenlow) holds once the program's title is up, walked by the programs' WebAssembly build
// as the ROM view's are. The listing's code and the program's WebAssembly are fetched only
// then, so that the view's weight and time to its first title frame stay its own.
import { INFO_ADDRESS, INFO_BYTES, readInfo } from "./floppy.js";
import { reportAnnouncement } from "./listing.js";

const SEGMENTS = { quenchip: 0xF000, quenlow: 0xFFFF };
const TITLE_POLL_MS = 250;
const SEGMENT_BYTES = 0x10000;

let latest = null; // the emulator whose listing is wanted
let listing = null;

// Lists the segment of program in emulator once the program's title screen is up, then
// tells a screen reader each report view shows; a later call (a new emulator) drops what an
// earlier one waits for.
export async function listPcSegment(emulator, program, view) {
    latest = emulator;
    const section = document.getElementById("pc-listing");
    section.hidden = true;
    while (!titleUp(emulator)) {
        await new Promise((resolve) => setTimeout(resolve, TITLE_POLL_MS));
        if (latest !== emulator) return;
    }
    const [{ Listing }, { LIST_SEGMENT, listingOf }] = await Promise.all([import("./listing.js"), import("./program_modules.js")]);
    if (latest !== emulator) return;
    const segment = SEGMENTS[program];
    const bytes = emulator.read_memory(segment * 16, SEGMENT_BYTES);
    const name = `${segment.toString(16).toUpperCase()}.bin`;
    const { lines, problem } = await listingOf(program, new File([bytes], name), LIST_SEGMENT);
    if (latest !== emulator || problem) return;
    listing ??= new Listing(section.querySelector(".listing"));
    const where = `segment ${segment.toString(16).toUpperCase()} of the emulated PC`;
    listing.show(lines, `${program}-pc-${name.replace(".bin", "")}.txt`,
        `${program} over ${where}: ${lines.length} message${lines.length === 1 ? "" : "s"}`);
    section.hidden = false;
    announceReports(emulator, view, lines);
}

// Says each report once as the PC waits at it: key wait n + 1 is report n's.
function announceReports(emulator, view, lines) {
    const said = document.getElementById("pc-report");
    let last = 0;
    const look = () => {
        if (latest !== emulator) return;
        const info = view.info();
        if (info && info.waits - 1 > 0 && info.waits - 1 !== last && view.phase(info) === "waiting") {
            last = info.waits - 1;
            said.textContent = reportAnnouncement(lines, last) ?? "";
        }
        setTimeout(look, TITLE_POLL_MS);
    };
    look();
}

function titleUp(emulator) {
    try {
        return readInfo(emulator.read_memory(INFO_ADDRESS, INFO_BYTES)).polls > 0;
    } catch {
        return false; // not running yet
    }
}
