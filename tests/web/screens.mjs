// What the page's screens show, read back and compared with the screen models of
// tests/screens (README.md there: the format): cells decoded from a canvas's pixels
// against the VGA BIOS's own 8 x 8 font (read here from Debian's SeaVGABIOS).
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
const BLANK = "|";

const FOLDER = new URL("../screens/", import.meta.url);

// The lines of a screen file as arrays of fields, quotes taken off the texts.
const fields = (name) => fs.readFileSync(new URL(name, FOLDER), "latin1").split("\n")
    .filter((line) => line && !line.startsWith("#"))
    .map((line) => line.split("\t").map((field) => (field.startsWith('"') ? field.slice(1, -1) : field)));

// The program's words, by name.
export function profile(program) {
    const [names, ...lines] = fields("profiles.tsv");
    const column = names.indexOf(program);
    return Object.fromEntries(lines.map((line) => [line[0], line[column]]));
}

function layout(name) {
    const out = { rows: [], colours: {}, shifts: [], glyphs: "" };
    for (const f of fields(`${name}.screen`)) {
        if (f[0] === "colour") out.colours[f[1]] = [Number(f[2]), Number(f[3])];
        else if (f[0] === "shift") out.shifts.push(f.slice(1, 4).map(Number));
        else if (f[0] === "glyphs") out.glyphs = f[1];
        else if (f[0] !== "cursor") out.rows.push(f);
    }
    return out;
}

// The screen of NAME.screen for program as 25 rows [text, colours]: each of its 80 cells
// a character and its colour, [low, high] for a colour the run chooses, 0 for a blank
// cell. words fill in the {words} beside the program's; first: the first report is still
// to be answered.
export function modelScreen(name, program, words = {}, first = false) {
    const l = layout(name);
    const values = { ...profile(program) };
    const text = words.text;
    if (text !== undefined) {
        Object.assign(values, { length: String(text.length), "length-hex": text.length.toString(16).toUpperCase(),
            "text-head": text.slice(0, 80), "text-tail": text.slice(80) });
    }
    Object.assign(values, words);
    const length = text === undefined ? 0 : text.length;
    const shift = l.shifts.reduce((sum, [low, high, rows]) => sum + (low <= length && length <= high ? rows : 0), 0);
    const rows = Array.from({ length: 25 }, () => [Array(80).fill(" "), Array(80).fill(0)]);
    for (const [rowField, column, colour, template, ...condition] of l.rows) {
        if (condition[0] === "first" && !first) continue;
        if (condition[0] === "length" && !(Number(condition[1]) <= length && length <= Number(condition[2]))) continue;
        const row = parseInt(rowField, 10) + (rowField.endsWith("+") ? shift : 0);
        const line = template.replace(/\{([a-z-]+)\}/g, (whole, word) => values[word] ?? whole);
        const value = l.colours[colour] ?? parseInt(colour, 16);
        [...line].forEach((ch, i) => {
            rows[row - 1][0][Number(column) - 1 + i] = ch;
            rows[row - 1][1][Number(column) - 1 + i] = value;
        });
    }
    return rows.map(([chars, colours]) => [chars.join(""), colours]);
}

// A model's row as rowForm gives a shown one, for a row in one colour of its own.
const modelForm = ([text, colours]) => `${text.trimEnd()}|${colours.slice(0, text.trimEnd().length)
    .filter((_, i) => text[i] !== " ").map((c) => c.toString(16)).join("")}`;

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
    const rows = modelScreen("report", program, { offset: message.offset, text: message.text,
        length: String(message.length), "length-hex": message.length.toString(16).toUpperCase(), glyph: "" }, number === 1);
    return [BLANK, ...rows.map(modelForm)];
}

// Where a report's screen differs from the model: [row, seen, expected] for each row.
export function reportMismatches(screen, program, message, number) {
    const expected = reportRows(program, message, number);
    const problems = [];
    const glyph = rowForm(screen[0]);
    const glyphs = layout("report").glyphs;
    if (glyph !== BLANK && !(glyph.length === 3 && glyphs.includes(glyph[0]) && glyph.endsWith("|f")))
        problems.push([1, glyph, "a progress glyph in colour 15, or nothing"]);
    for (let row = 2; row <= 25; ++row) {
        const seen = rowForm(screen[row - 1]);
        if (seen !== expected[row]) problems.push([row, seen, expected[row]]);
    }
    return problems;
}

// Where a title screen differs: the texts in their rows, and each row in one colour, one
// of those the model allows it.
export function titleMismatches(screen, program) {
    const model = modelScreen("title", program);
    const problems = [];
    for (let row = 1; row <= 25; ++row) {
        const [line, modelColours] = model[row - 1];
        const text = rowText(screen[row - 1]);
        if (text !== line.trimEnd()) problems.push([row, text, line.trimEnd()]);
        const colours = new Set(screen[row - 1].filter(([ch]) => ch !== " ").map(([, c]) => c));
        const allowed = modelColours.find((c, i) => line[i] !== " ") ?? 0;
        const [low, high] = Array.isArray(allowed) ? allowed : [allowed, allowed];
        if (colours.size > 1 || [...colours].some((c) => c < low || c > high))
            problems.push([row, `colours ${[...colours]}`, `one colour from ${low} to ${high}`]);
    }
    return problems;
}

// The completion screen's rows 1 to 25 as rowForm gives them.
export function completionRows(program) {
    return modelScreen("completion", program).map(modelForm);
}
