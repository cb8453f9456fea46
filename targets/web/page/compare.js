// Two ROMs compared: each side's listing (as --list --rom gives it), lined up by offset with
// what only one has marked, and the unified diff of the two listings (as diff -u makes it)
// to download.
import { splitLine } from "./listing.js";
import { LIST_ROM, listingOf } from "./program_modules.js";

const CONTEXT_LINES = 3;

export class Compare {
    // container: the #compare section; program(): the program chosen now.
    constructor(container, program) {
        this.program = program;
        this.files = [null, null];
        this.message = container.querySelector("#compare-message");
        this.result = container.querySelector("#compare-result");
        this.body = container.querySelector("#compare-table tbody");
        this.download = container.querySelector("#compare-download");
        this.url = null;
        this.diff = "";
        this.generation = 0;
        // The samples are the ROM view's, named as its buttons name them; the second side is
        // the first's controls again.
        const first = container.querySelector(".compare-side");
        const samples = first.querySelector(".compare-sample");
        for (const button of document.querySelectorAll("button.sample"))
            samples.add(new Option(button.textContent, button.dataset.sample));
        const second = first.cloneNode(true);
        second.dataset.side = "1";
        second.querySelector("h3").textContent = "Second";
        first.after(second);
        for (const side of [first, second]) {
            const index = Number(side.dataset.side);
            const input = side.querySelector(".compare-file");
            const name = side.querySelector(".compare-name");
            const sample = side.querySelector(".compare-sample");
            side.querySelector(".compare-choose").addEventListener("click", () => input.click());
            input.addEventListener("change", () => {
                const file = input.files[0];
                input.value = "";
                if (file) this.give(index, file, name);
            });
            const fetchSample = async () => {
                if (!sample.value) return;
                try {
                    const response = await fetch(sample.value);
                    if (!response.ok) throw new Error(`${response.status} ${response.statusText}`);
                    this.give(index, new File([await response.blob()], sample.value), name);
                } catch (error) {
                    this.say(`the sample ${sample.value} could not be fetched: ${error.message}`);
                }
            };
            sample.addEventListener("change", fetchSample);
            // What was chosen before this panel was made.
            if (input.files.length) input.dispatchEvent(new Event("change"));
            else fetchSample();
        }
    }

    give(index, file, nameLine) {
        this.files[index] = file;
        nameLine.textContent = `${file.name}, ${file.size} bytes`;
        this.update();
    }

    say(text) {
        this.message.textContent = text;
        this.message.hidden = false;
    }

    // Lists both files with the program chosen now and shows how they differ.
    async update() {
        if (!this.files[0] || !this.files[1]) return;
        const generation = ++this.generation;
        const program = this.program();
        const [first, second] = await Promise.all(this.files.map((file) => listingOf(program, file, LIST_ROM)));
        if (generation !== this.generation) return;
        const problem = first.problem ?? second.problem;
        this.result.hidden = problem !== null;
        if (problem !== null) {
            this.say(problem);
            return;
        }
        this.message.hidden = true;
        this.body.replaceChildren(...linedUp(first.lines, second.lines).map(tableRow));
        const [a, b] = this.files.map((file) => `${program}-${file.name}.txt`);
        this.diff = unifiedDiff(first.lines, second.lines, a, b);
        if (this.url) URL.revokeObjectURL(this.url);
        this.url = URL.createObjectURL(new Blob([this.diff], { type: "text/plain" }));
        this.download.href = this.url;
        this.download.download = `${program}-${this.files[0].name}-${this.files[1].name}.diff`;
    }
}

// The two listings as rows by offset: [offset, first's fields or null, second's or null].
export function linedUp(first, second) {
    const byOffset = new Map();
    for (const [side, lines] of [first, second].entries()) {
        for (const line of lines) {
            const [at, length, text] = splitLine(line);
            if (!byOffset.has(at)) byOffset.set(at, [null, null]);
            byOffset.get(at)[side] = { length, text };
        }
    }
    return [...byOffset.keys()].sort().map((at) => [at, ...byOffset.get(at)]);
}

function tableRow([at, first, second]) {
    const row = document.createElement("tr");
    let differs = "";
    if (!first) differs = "only in the second";
    else if (!second) differs = "only in the first";
    else if (first.text !== second.text || first.length !== second.length) differs = "differs";
    if (differs) row.className = first && second ? "differs" : "only";
    for (const text of [at, first?.length, first?.text, second?.length, second?.text, differs]) {
        const cell = document.createElement(text === at ? "th" : "td");
        if (text === at) cell.scope = "row";
        cell.textContent = text ?? "";
        row.append(cell);
    }
    return row;
}

// The unified diff of two lists of lines, as diff -u prints it but for the files' dates:
// "" when they are the same.
export function unifiedDiff(first, second, firstName, secondName) {
    const edits = editScript(first, second);
    if (edits.every(([kind]) => kind === " ")) return "";
    let text = `--- ${firstName}\n+++ ${secondName}\n`;
    // Hunks: the changes with CONTEXT_LINES of unchanged lines around them, joined where
    // those overlap.
    const changed = edits.flatMap(([kind], index) => (kind === " " ? [] : [index]));
    let start = 0;
    while (start < changed.length) {
        let end = start;
        while (end + 1 < changed.length && changed[end + 1] - changed[end] <= 2 * CONTEXT_LINES + 1) ++end;
        const from = Math.max(0, changed[start] - CONTEXT_LINES);
        const to = Math.min(edits.length, changed[end] + CONTEXT_LINES + 1);
        const hunk = edits.slice(from, to);
        const [firstAt, secondAt] = edits[from].slice(2);
        const firstCount = hunk.filter(([kind]) => kind !== "+").length;
        const secondCount = hunk.filter(([kind]) => kind !== "-").length;
        text += `@@ -${range(firstAt, firstCount)} +${range(secondAt, secondCount)} @@\n`;
        text += hunk.map(([kind, line]) => `${kind}${line}\n`).join("");
        start = end + 1;
    }
    return text;
}

// A hunk's range as diff -u writes it: its first line (from 1; the line before it when
// empty) and its count, the count left out when it is 1.
function range(at, count) {
    if (count === 0) return `${at},0`;
    return count === 1 ? `${at + 1}` : `${at + 1},${count}`;
}

// The shortest edit from first to second: [kind, line, lines of first before, lines of
// second before] in order, kind " " (both), "-" (first only) or "+" (second only); within a
// change the removals come before the additions, as diff prints them.
function editScript(first, second) {
    const n = first.length;
    const m = second.length;
    // common[i][j]: the longest common subsequence of first from i and second from j.
    const common = Array.from({ length: n + 1 }, () => new Uint32Array(m + 1));
    for (let i = n - 1; i >= 0; --i) {
        for (let j = m - 1; j >= 0; --j) {
            common[i][j] = first[i] === second[j] ? common[i + 1][j + 1] + 1 : Math.max(common[i + 1][j], common[i][j + 1]);
        }
    }
    const edits = [];
    let i = 0;
    let j = 0;
    let removed = [];
    let added = [];
    const flush = () => {
        edits.push(...removed, ...added);
        removed = [];
        added = [];
    };
    while (i < n || j < m) {
        if (i < n && j < m && first[i] === second[j]) {
            flush();
            edits.push([" ", first[i], i++, j++]);
        } else if (j >= m || (i < n && common[i + 1][j] >= common[i][j + 1])) {
            removed.push(["-", first[i], i++, j]);
        } else {
            added.push(["+", second[j], i, j++]);
        }
    }
    flush();
    return edits;
}
