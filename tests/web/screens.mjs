// What the page's screens show, read back and modelled independently of the code:
// cells decoded from a canvas's pixels against the VGA BIOS's own 8 x 8 font (read here
// from Debian's SeaVGABIOS), and the rows a report, the title and the completion screen
// must hold, written from the programs' rules.
import fs from "node:fs";

export const VGA_BIOS = process.env.QUENLIX_VGA_BIOS || "/usr/share/seabios/vgabios-stdvga.bin";
const FONT_OFFSET = 0x91c0; // int 10h AX=1130h BH=03h points here in SeaVGABIOS 1.16

// The glyphs of characters 0 to 127, each eight bytes, as a map from the bytes to the character.
function loadFont() {
    const data = fs.readFileSync(VGA_BIOS).subarray(FONT_OFFSET, FONT_OFFSET + 1024);
    const glyphs = new Map();
    for (let code = 127; code >= 0; --code) glyphs.set(data.subarray(code * 8, code * 8 + 8).toString("hex"), code);
    glyphs.set("0000000000000000", 32); // blank cells read as spaces
    return glyphs;
}
const GLYPHS = loadFont();

// The sixteen colours by their EGA levels (0 to 3 in each of red, green, blue).
const EGA = [[0, 0, 0], [0, 0, 2], [0, 2, 0], [0, 2, 2], [2, 0, 0], [2, 0, 2], [2, 1, 0], [2, 2, 2],
    [1, 1, 1], [1, 1, 3], [1, 3, 1], [1, 3, 3], [3, 1, 1], [3, 1, 3], [3, 3, 1], [3, 3, 3]];
// A channel's 8-bit value to its EGA level: the DAC's 6-bit levels 00, 15, 2A, 3F, widened
// by an emulator in its own way (55 or 57, AA or A8).
const level = (value) => Math.round(value / 85);
const COLOUR = new Map(EGA.map((rgb, n) => [rgb.join(","), n]));
// The colour number of an RGB value, or undefined for one outside the palette.
export const colourOf = (r, g, b) => COLOUR.get([r, g, b].map(level).join(","));

// A picture (RGBA bytes, width x height) as 25 rows of 80 cells [character, colour], a cell
// being 8 pixels wide and height / 25 high (8, or 16 where each font line is shown twice).
// A cell whose pixels are no glyph of the font is "?" with colour -1.
export function decodeCells(rgba, width, height) {
    const cellHeight = height / 25;
    const repeat = cellHeight / 8;
    const rows = [];
    for (let row = 0; row < 25; ++row) {
        const cells = [];
        for (let column = 0; column < 80; ++column) {
            let ink = 0;
            let bad = false;
            const bits = Buffer.alloc(8);
            for (let line = 0; line < cellHeight; ++line) {
                for (let x = 0; x < 8; ++x) {
                    const at = ((row * cellHeight + line) * width + column * 8 + x) * 4;
                    const colour = colourOf(rgba[at], rgba[at + 1], rgba[at + 2]);
                    if (colour === undefined) bad = true;
                    if (!colour) continue;
                    if (ink && colour !== ink) bad = true;
                    ink = colour;
                    if (line % repeat === 0) bits[line / repeat] |= 0x80 >> x;
                    else if (!(bits[Math.floor(line / repeat)] & (0x80 >> x))) bad = true;
                }
            }
            const code = GLYPHS.get(bits.toString("hex"));
            cells.push(bad || code === undefined ? ["?", -1] : [String.fromCharCode(code), code === 32 ? 0 : ink]);
        }
        rows.push(cells);
    }
    return rows;
}

// A row's text, trailing spaces dropped.
export const rowText = (cells) => cells.map(([ch]) => ch).join("").trimEnd();
// A row as "text|colours", the colour of each non-blank cell in hexadecimal, for whole-row comparisons.
export const rowForm = (cells) => `${rowText(cells)}|${cells.filter(([ch]) => ch !== " ").map(([, c]) => c.toString(16)).join("")}`;
const form = (text, colour) => `${text.trimEnd()}|${[...text.trimEnd()].filter((ch) => ch !== " ").map(() => colour.toString(16)).join("")}`;
const BLANK = "|";

export const PROFILES = {
    quenchip: { segment: "F000", searching: "Searching the ROM-BIOS for messages...", note: "",
        title: "            ROM-BIOS Quenlix version 1.01", titleExtra: "", completion: "ROMBIOS Scan Complete." },
    quenlow: { segment: "FFFF", searching: "Searching the RAM area for messages...",
        note: "Note:  all messages aren't always accurate...", title: "            Ram Area Quenlix version 1.01",
        titleExtra: "It only searches one segment: FFFF (hex) - finds tons of DOS messages!", completion: "RAM Scan Complete." },
};
export const PROMPT = "This program will search your PC's chips for hidden messages!";
export const PRESS = "Press a key...";
export const CREDIT = "Quenlix 1.01 - reads the plain text that hides in your PC's memory chips";
export const DEDICATIONS = ["Dedicated to everyone who ever wondered what their PC's chips have to say,",
    "and to the people who quietly wrote those words into them."];
export const CONTACT = "Questions, findings and fixes: see the README that comes with Quenlix.";

// A line of --list: { offset (hexadecimal digits, no leading zeros), length, text }.
export function parseListing(text) {
    return text.split("\n").filter(Boolean).map((line) => {
        const [place, length, ...rest] = line.split("\t");
        return { offset: place.split(":")[1].replace(/^0+(?=.)/, ""), length: Number(length), text: rest.join("\t") };
    });
}

// The rows 2 to 25 of the screen that waits at report number (from 1) of a message, as
// rowForm gives them; row 1 holds the progress glyph or nothing, which reportMismatches checks.
export function reportRows(program, message, number) {
    const p = PROFILES[program];
    const rows = Array(26).fill(BLANK);
    rows[2] = form(p.searching, 15);
    rows[4] = form("Message found at chip segment/offset:", 4);
    rows[5] = form(`***${p.segment}:${message.offset}***`, 4);
    if (number === 1 && p.note) rows[6] = form(p.note, 15);
    rows[7] = form("The message reads:", 3);
    let next = 9;
    if (message.text.length <= 79) {
        rows[9] = form(` ${message.text}`, 14);
        next = 10;
    } else {
        rows[9] = BLANK; // the lone space of the report
        rows[10] = form(message.text.slice(0, 80), 14);
        next = 11;
        if (message.text.length > 80) rows[next++] = form(message.text.slice(80), 14);
    }
    const after = next + 1;
    rows[after] = form("Length is:", 3);
    rows[after + 1] = form(` ${message.length} `, 3);
    rows[after + 2] = form("or", 3);
    rows[after + 3] = form(` ${message.length.toString(16).toUpperCase()} in hexdecimal.`, 3);
    rows[after + 6] = form("Press a key", 7);
    return rows;
}

// Where a report's screen differs from the model: [row, seen, expected] for each row.
export function reportMismatches(screen, program, message, number) {
    const expected = reportRows(program, message, number);
    const problems = [];
    const glyph = rowForm(screen[0]);
    if (glyph !== BLANK && !/^[|/\\-]\|f$/.test(glyph)) problems.push([1, glyph, "a progress glyph in colour 15, or nothing"]);
    for (let row = 2; row <= 25; ++row) {
        const seen = rowForm(screen[row - 1]);
        if (seen !== expected[row]) problems.push([row, seen, expected[row]]);
    }
    return problems;
}

// Where a title screen differs: the texts in their rows, the title line in a colour 1 to
// 14, the lines under it in one colour 1 to 15, the prompt and credit in 7.
export function titleMismatches(screen, program) {
    const p = PROFILES[program];
    const problems = [];
    const lines = { 2: p.title, 5: ` ${PROMPT}`, 6: p.titleExtra ? ` ${p.titleExtra}` : "", 24: PRESS, 25: CREDIT };
    for (let row = 1; row <= 25; ++row) {
        const text = rowText(screen[row - 1]);
        if (text !== (lines[row] ?? "")) problems.push([row, text, lines[row] ?? ""]);
        const colours = new Set(screen[row - 1].filter(([ch]) => ch !== " ").map(([, c]) => c));
        const allowed = row === 2 ? [1, 14] : row === 5 || row === 6 ? [1, 15] : [7, 7];
        if (colours.size > 1 || [...colours].some((c) => c < allowed[0] || c > allowed[1]))
            problems.push([row, `colours ${[...colours]}`, `one colour from ${allowed[0]} to ${allowed[1]}`]);
    }
    return problems;
}

// The completion screen's rows 1 to 25 as [text, colour] pairs, all in colour 7.
export function completionRows(program) {
    const rows = Array(25).fill("");
    rows[1] = PROFILES[program].completion;
    rows[3] = DEDICATIONS[0];
    rows[4] = DEDICATIONS[1];
    rows[6] = CONTACT;
    return rows.map((text) => form(text, 7));
}
