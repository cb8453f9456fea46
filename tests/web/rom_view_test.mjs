// The ROM view in Chromium: files given to the page's file chooser, walked by the
// programs' WebAssembly build. For each case the title and every report are read back
// from the canvas (cells decoded against the VGA BIOS's font) and checked against the
// model, each report's message being the next line of the host program's --list --rom
// over the same file, and the listing panel (its text and its download) is that listing
// exactly, and the notice above the screen the line it prints on standard error (none for
// a file of exactly 64 KB); the pauses end by keys with and without a character, by taps
// on the screen or by the page's "Press a key" button, and each report is announced as it
// comes. Files that cannot be used get their one-line message and no run. Then the page
// for every visitor: the screen read back from screenshots at window sizes from a phone
// to 4K, the title's colour changes with and without calm motion, a keyboard-only visit,
// the browser's keys, files given early or twice, the samples, two ROMs compared, and a
// run in Firefox ESR.
import assert from "node:assert/strict";
import { spawnSync } from "node:child_process";
import fs from "node:fs";
import os from "node:os";
import path from "node:path";
import test from "node:test";
import { FIREFOX, ORIGIN, bytesOf, canvasPixels, checkServed, downloaded, openBrowser, skipUnlessReady, waitForScreen, waitInPage } from "./browser.mjs";
import { completionRows, decodeCells, parseListing, reportMismatches, rowForm, titleMismatches } from "./screens.mjs";

skipUnlessReady();
const HOST_BIN = process.env.QUENLIX_HOST_BIN_DIR || path.resolve("build/dev/bin");
const SEABIOS = "/usr/share/seabios";
const KEYS = ["Enter", "F1", "x", "ArrowDown", "Backspace", "F10", " ", "PageUp"];
const scratch = fs.mkdtempSync(path.join(os.tmpdir(), "quenlix-web-rom-"));
process.on("exit", () => fs.rmSync(scratch, { recursive: true, force: true }));

// A file smaller than the segment: its sentence lands near FFFFF, the rest reads as FF.
const small = path.join(scratch, "small.rom");
fs.writeFileSync(small, Buffer.concat([Buffer.from("\0A sentence near the top of the ROM\0"), Buffer.alloc(4000, 0xee)]));
// A file of exactly the segment: nothing to say of what is searched.
const whole = path.join(scratch, "whole.rom");
const wholeBytes = Buffer.alloc(0x10000, 0xee);
wholeBytes.write("\0One sentence, the whole segment\0", 0x8000, "latin1");
fs.writeFileSync(whole, wholeBytes);

// The host program's --list --rom over file: its listing, and what it says on standard error.
function hostListing(program, file) {
    const run = spawnSync(path.join(HOST_BIN, program), ["--list", "--rom", file], { encoding: "latin1" });
    assert.equal(run.status, 0, `${program} --list --rom ${file}: ${run.stderr}`);
    return { listing: run.stdout, said: run.stderr };
}

const screen = async (page) => {
    const { width, height, base64 } = await canvasPixels(page, () => window.quenlix.views.rom.context);
    return decodeCells(bytesOf(base64), width, height);
};

const waitFor = (page, what, mismatches) => waitForScreen(page, what, screen, mismatches);

async function openPage(browser, program) {
    await browser.page.goto("about:blank"); // a new document, even where the address is the same
    await browser.page.goto(`${ORIGIN}/index.html#rom`);
    await waitInPage(browser.page, "the ROM view", () => window.quenlix.views.rom);
    if (program !== "quenchip") await browser.page.select("#program", program);
}

async function choose(page, file) {
    const input = await page.$("#rom-file");
    await input.uploadFile(file);
}

// The file chooser that open() opens; the browser is told to hand it over before open() runs.
async function fileChooser(page, open) {
    const opened = page.waitForFileChooser();
    await page.evaluate(() => 0); // a round trip: the interception is on
    await open();
    return opened;
}

// The listing table's rows as the lines of --list.
const tableListing = (page, table) => page.$eval(table, (element) => [...element.tBodies[0].rows]
    .map((row) => `${[...row.cells].map((cell) => cell.textContent).join("\t")}\n`).join(""));

// How a visitor ends the title and each report: keys on the focused screen, taps on it
// (a touch screen), or the "Press a key" button beside it.
const PRESSES = {
    keys: { touch: false, press: (page, number) => page.keyboard.press(KEYS[number % KEYS.length]) },
    taps: { touch: true, press: (page) => page.tap("#rom-screen") },
    button: { touch: false, press: (page) => page.click("#rom-key") },
};

const WALKS = [
    ["quenchip", `${SEABIOS}/bios.bin`, "keys"],
    ["quenchip", `${SEABIOS}/bios-256k.bin`, "taps"],
    ["quenchip", small, "button"],
    ["quenchip", whole, "keys"],
    ["quenlow", `${SEABIOS}/bios.bin`, "taps"],
];

for (const [program, file, how] of WALKS) {
    test(`${program} walks ${path.basename(file)} by ${how}: every report, the listing and the notice are --list --rom's`, async () => {
        const { listing, said } = hostListing(program, file);
        const messages = parseListing(listing);
        const browser = await openBrowser();
        try {
            const { page, served } = browser;
            const { touch, press } = PRESSES[how];
            if (touch) await page.setViewport({ width: 390, height: 844, deviceScaleFactor: 3, hasTouch: true, isMobile: true });
            await openPage(browser, program);
            await choose(page, file);
            await waitInPage(page, "the first title frame", () => window.quenlix.views.rom.firstFrameAt);
            await waitFor(page, "the title screen", (cells) => titleMismatches(cells, program));
            assert.notEqual(await page.evaluate(() => document.activeElement.id), "rom-screen", "the screen took the focus");
            if (how === "keys") await page.focus("#rom-screen");
            await press(page, 0);
            for (const [index, message] of messages.entries()) {
                const number = index + 1;
                await waitFor(page, `report ${number} of ${messages.length} (${message.text})`,
                    (cells) => reportMismatches(cells, program, message, number));
                const announced = await page.$eval("#rom-report", (e) => e.textContent);
                assert.ok(announced.startsWith(`Report ${number} of ${messages.length}, `) && announced.endsWith(`: ${message.text}`),
                    `report ${number} announced as "${announced}"`);
                await press(page, number);
            }
            await waitFor(page, "the completion screen", (cells) => {
                const rows = cells.map(rowForm);
                return rows.flatMap((seen, r) => (seen === completionRows(program)[r] ? [] : [[r + 1, seen]]));
            });
            await waitInPage(page, "the end of the run", () => /ended, exit status 0$/.test(document.getElementById("rom-status").textContent));
            assert.equal(await tableListing(page, "#listing table"), listing);
            assert.equal(await page.$eval("#listing", (e) => e.hidden), false);
            const download = await downloaded(browser, "#listing .listing-download");
            assert.deepEqual(download, { name: `${program}-${path.basename(file)}.txt`, text: listing });
            // The copy ends after the click, once the clipboard has taken the text.
            await page.click("#listing .listing-copy");
            const copied = async () => getSelection().toString() || (await navigator.clipboard.readText());
            await waitInPage(page, "the listing copied",
                async (expected) => (getSelection().toString() || (await navigator.clipboard.readText())) === expected, listing, 10000)
                .catch(async (error) => assert.fail(`${error.message}; copied: ${JSON.stringify(await page.evaluate(copied))}`));
            assert.equal(await page.$eval("#rom-message", (e) => e.hidden), true);
            const notice = await page.$eval("#rom-notice", (e) => (e.hidden ? "" : `${e.textContent}\n`));
            assert.equal(notice, said, "the notice is not what the terminal says");
            checkServed(served);
            console.log(`${program} on ${path.basename(file)}: ${messages.length} reports, each equal to --list --rom; ` +
                (said ? `notice "${said.trimEnd()}"` : "no notice"));
        } finally {
            await browser.close();
        }
    });
}

// A file the page cannot use: its message, nothing drawn, no listing.
async function refused(browser, give, message) {
    const { page } = browser;
    await give();
    const seen = await waitInPage(page, "the message", () => {
        const m = document.getElementById("rom-message");
        return !m.hidden && m.textContent;
    });
    assert.equal(seen, message);
    assert.equal(await page.$eval("#listing", (e) => e.hidden), true);
    assert.equal(await page.$eval("#rom-notice", (e) => e.hidden), true, "a notice stayed");
    assert.equal(await page.evaluate(() => window.quenlix.views.rom.firstFrameAt), null, "a screen was drawn");
    assert.match(await page.$eval("#rom-status", (e) => e.textContent), /not run$/);
}

test("files that cannot be used: empty, too big, unreadable", async () => {
    const empty = path.join(scratch, "empty.bin");
    fs.writeFileSync(empty, "");
    const huge = path.join(scratch, "huge.bin");
    fs.writeFileSync(huge, "");
    fs.truncateSync(huge, 300 * 1024 * 1024); // sparse: nothing of it is read
    const browser = await openBrowser();
    try {
        await openPage(browser, "quenchip");
        // After a file with a notice, so that its notice must go.
        await choose(browser.page, small);
        await waitInPage(browser.page, "the notice", () => !document.getElementById("rom-notice").hidden);
        await refused(browser, () => choose(browser.page, empty), 'quenchip: cannot read ROM image "empty.bin": it is empty');
        await refused(browser, () => choose(browser.page, huge),
            'quenchip: cannot read ROM image "huge.bin": it is larger than 256 MB, more than any ROM');
        // A file the browser cannot read (one removed after it was chosen reads so).
        await refused(browser, () => browser.page.evaluate(() => {
            const file = new File([new Uint8Array(70000)], "gone.bin");
            file.slice = () => ({ arrayBuffer: () => Promise.reject(new DOMException("gone", "NotReadableError")) });
            window.quenlix.views.rom.open(file);
        }), 'quenchip: cannot read ROM image "gone.bin": the browser could not read it');
        checkServed(browser.served);
    } finally {
        await browser.close();
    }
});

// Waits for the title of a run over file, begun by give(), and returns its Run.
async function titleOf(page, give, program = "quenchip") {
    await page.evaluate(() => { window.runBefore = window.quenlix.views.rom?.run ?? null; });
    await give();
    await waitInPage(page, "a new run's first title frame", () => window.quenlix.views.rom?.run !== window.runBefore &&
        window.quenlix.views.rom.firstFrameAt);
    await waitFor(page, "the title screen", (cells) => titleMismatches(cells, program));
}

// Where the screen is in the window, scrolled into view, in CSS pixels.
const screenBox = (page) => page.$eval("#rom-screen", (e) => {
    e.scrollIntoView();
    const r = e.getBoundingClientRect();
    return { x: r.x, y: r.y, width: r.width, height: r.height, ratio: devicePixelRatio,
        viewWidth: document.documentElement.clientWidth, viewHeight: innerHeight,
        scrollWidth: document.documentElement.scrollWidth, rendering: getComputedStyle(e).imageRendering };
});

// The screen at box as the window shows it: a screenshot of the viewport, each of the
// picture's pixels read at its centre, and { scale, even }: device pixels a picture pixel,
// and whether every picture pixel is the same whole number of device pixels wide and high.
async function shownScreen(page, box) {
    const png = await page.screenshot({ type: "png" });
    const converted = spawnSync("convert", ["png:-", "-depth", "8", "rgba:-"], { input: png, maxBuffer: 1 << 28 });
    const shotWidth = Math.round(box.viewWidth * box.ratio);
    const shot = converted.stdout;
    const scale = (box.width * box.ratio) / 640;
    const left = Math.max(0, Math.round(box.x * box.ratio));
    const top = Math.max(0, Math.round(box.y * box.ratio));
    const at = (x, y) => (Math.floor(y) * shotWidth + Math.floor(x)) * 4;
    const picture = Buffer.alloc(640 * 400 * 4);
    let even = Number.isInteger(Math.round(scale * 1000) / 1000);
    for (let y = 0; y < 400; ++y) {
        for (let x = 0; x < 640; ++x) {
            const from = at(left + (x + 0.5) * scale, top + (y + 0.5) * scale);
            shot.copy(picture, (y * 640 + x) * 4, from, from + 4);
            if (even && (x + y) % 7 === 0) {
                // The block's corners hold the centre's colour.
                for (const [dx, dy] of [[0, 0], [scale - 1, 0], [0, scale - 1], [scale - 1, scale - 1]]) {
                    const corner = at(Math.round(left + x * scale + dx), Math.round(top + y * scale + dy));
                    if (shot.compare(picture, (y * 640 + x) * 4, (y * 640 + x) * 4 + 4, corner, corner + 4) !== 0) even = false;
                }
            }
        }
    }
    return { scale, even, cells: decodeCells(picture, 640, 400) };
}

// Window sizes at device pixel ratios, and what the screen is there: a whole multiple of
// device pixels ("whole", that many) or, where none fills 80 % of the width, scaled to the
// width with nearest-neighbour sampling ("scaled").
const WINDOWS = [
    [390, 844, 3, true, "scaled"],
    [1280, 800, 1, false, "scaled"],
    [1400, 1000, 1, false, 2],
    [1920, 1080, 2, false, 4],
    [2560, 1440, 1.25, false, "scaled"],
];

test("the screen fits every window, crisp where a whole multiple fills 80 % of the width", async () => {
    const browser = await openBrowser();
    try {
        const { page, served } = browser;
        for (const [width, height, ratio, touch, expected] of WINDOWS) {
            const where = `${width} x ${height} at ${ratio}`;
            await page.setViewport({ width, height, deviceScaleFactor: ratio, hasTouch: touch, isMobile: touch });
            await openPage(browser, "quenchip");
            await titleOf(page, () => choose(page, `${SEABIOS}/bios.bin`));
            const box = await screenBox(page);
            assert.ok(box.x >= 0 && box.x + box.width <= box.viewWidth && box.height <= box.viewHeight,
                `${where}: the screen (${JSON.stringify(box)}) is not inside the viewport`);
            assert.ok(box.scrollWidth <= box.viewWidth, `${where}: the page scrolls sideways`);
            const shown = await shownScreen(page, box);
            const { scale } = shown;
            assert.ok(Math.abs(box.width / box.height - 1.6) < 0.01, `${where}: the picture is not 640 x 400 in shape`);
            assert.deepEqual(titleMismatches(shown.cells, "quenchip"), [], `${where}: the title as shown`);
            if (expected === "scaled") {
                const parent = await page.$eval("#rom-stage", (e) => e.clientWidth);
                // Within one step of 8 by 5 device pixels of the width.
                assert.ok(Math.min(parent, box.viewHeight * 1.6) - box.width < 8 / ratio, `${where}: not scaled to the width`);
                assert.equal(box.rendering, "pixelated", `${where}: not nearest-neighbour`);
            } else {
                assert.ok(Math.abs(scale - expected) < 0.001, `${where}: ${scale} device pixels a pixel, not ${expected}`);
                assert.ok(shown.even, `${where}: not evenly scaled`);
            }
            console.log(`${where}: ${box.width} x ${box.height} CSS pixels, ${scale.toFixed(3)} device pixels a pixel` +
                (expected === "scaled" ? ", scaled to the width" : ", whole"));
        }
        // Fullscreen: the screen alone, fitted to the whole screen by the same rule.
        await page.setViewport({ width: 1400, height: 1000, deviceScaleFactor: 1 });
        await openPage(browser, "quenchip");
        await titleOf(page, () => choose(page, `${SEABIOS}/bios.bin`));
        await page.click("#rom-fullscreen");
        await waitInPage(page, "the screen alone", () => document.fullscreenElement?.id === "rom-stage" &&
            document.getElementById("rom-screen").getBoundingClientRect().width);
        const alone = await page.evaluate(() => {
            const r = document.getElementById("rom-screen").getBoundingClientRect();
            return { x: r.x, y: r.y, width: r.width, height: r.height, viewWidth: innerWidth, viewHeight: innerHeight,
                shown: [...document.getElementById("rom-stage").children].map((e) => e.id) };
        });
        assert.deepEqual(alone.shown, ["rom-screen"]);
        assert.ok(alone.x >= 0 && alone.y >= 0 && alone.x + alone.width <= alone.viewWidth && alone.y + alone.height <= alone.viewHeight,
            `in full screen: ${JSON.stringify(alone)}`);
        assert.ok(alone.width % 640 === 0 || alone.width >= 0.8 * Math.min(alone.viewWidth, alone.viewHeight * 1.6) - 8,
            `in full screen: ${alone.width} wide`);
        await page.evaluate(() => document.exitFullscreen());
        checkServed(served);
    } finally {
        await browser.close();
    }
});

// The colour changes of the title a second, sampled at every frame for seconds.
async function changesPerSecond(page, seconds) {
    const times = await page.evaluate((ms) => new Promise((resolve) => {
        const context = window.quenlix.views.rom.context;
        const changes = [];
        let last = null;
        let start = null;
        const sample = (now) => {
            start ??= now;
            const data = context.getImageData(0, 0, 640, 400).data;
            let hash = 0;
            for (let i = 0; i < data.length; i += 4) hash = (hash * 31 + data[i] + data[i + 1] * 7 + data[i + 2] * 13) | 0;
            if (last !== null && hash !== last) changes.push(now);
            last = hash;
            if (now - start < ms) requestAnimationFrame(sample);
            else resolve(changes);
        };
        requestAnimationFrame(sample);
    }), seconds * 1000);
    // The most changes in any one second.
    return Math.max(0, ...times.map((t) => times.filter((u) => u >= t && u < t + 1000).length));
}

const MOTIONS = [
    ["the system's reduced motion", (page) => page.emulateMediaFeatures([{ name: "prefers-reduced-motion", value: "reduce" }]), 3],
    ["the page's Calm motion", (page) => page.click("#calm-motion"), 3],
    ["neither", async () => {}, null],
];

for (const [what, ask, most] of MOTIONS) {
    test(`calm motion with ${what}: the title's colour changes a second`, async () => {
        const browser = await openBrowser();
        try {
            const { page, served } = browser;
            await openPage(browser, "quenchip");
            await ask(page);
            await titleOf(page, () => choose(page, `${SEABIOS}/bios.bin`));
            const changes = await changesPerSecond(page, 4);
            if (most === null) assert.ok(changes >= 8, `only ${changes} changes a second without calm motion`);
            else assert.ok(changes <= most, `${changes} changes a second`);
            // The program's logic is the same: a key still ends the title at once.
            await page.click("#rom-key");
            await waitInPage(page, "the first report", () => document.getElementById("rom-report").textContent);
            console.log(`${what}: at most ${changes} changes a second`);
            checkServed(served);
        } finally {
            await browser.close();
        }
    });
}

// The controls of the ROM view in the order Tab reaches them, by id or text.
const TAB_ORDER = ["tab-pc", "tab-rom", "program", "calm-motion", "rom-choose", "SeaBIOS (bios.bin)",
    "Bochs BIOS (BIOS-bochs-legacy)", "LGPL VGA BIOS (vgabios.bin)", "rom-screen", "rom-key", "rom-fullscreen",
    "Copy", "Download", "The listing's rows", "Choose a file", "compare-sample", "Choose a file", "compare-sample",
    "Licences", "where the source of all of it is"];
const focused = (page) => page.evaluate(() => {
    const e = document.activeElement;
    if (e === document.body) return "body";
    return e.id || e.getAttribute("aria-label") || (e.classList.contains("compare-sample") ? "compare-sample" : e.textContent.trim());
});

test("a keyboard-only visit: every control in order, a file chosen and run, the screen left", async () => {
    const browser = await openBrowser();
    try {
        const { page, served } = browser;
        await openPage(browser, "quenchip");
        assert.equal(await page.evaluate(() => document.activeElement === document.body), true, "the page took the focus on load");
        // Every control in order. The address's #rom starts the browser's Tab at the view,
        // so the header's controls come by Shift-Tab from the file chooser.
        const reached = [];
        const tab = async (count, shift = false) => {
            for (let i = 0; i < count; ++i) {
                if (shift) await page.keyboard.down("Shift");
                await page.keyboard.press("Tab");
                if (shift) await page.keyboard.up("Shift");
                reached.push(await focused(page));
            }
        };
        const chooserAt = TAB_ORDER.indexOf("rom-choose");
        await tab(1);
        await tab(chooserAt, true);
        assert.deepEqual(reached.splice(0), [...TAB_ORDER.slice(0, chooserAt + 1)].reverse());
        await tab(chooserAt);
        const chooser = await fileChooser(page, () => page.keyboard.press("Enter"));
        await titleOf(page, () => chooser.accept([`${SEABIOS}/bios.bin`]));
        assert.equal(await focused(page), "rom-choose", "the run took the focus");
        await waitInPage(page, "the listing", () => !document.getElementById("listing").hidden);
        await tab(TAB_ORDER.length - chooserAt - 1);
        assert.deepEqual(reached, TAB_ORDER.slice(1));
        // Into the screen, a key for the program, then out of it by Tab, Shift-Tab and Escape.
        await page.focus("#rom-screen");
        await page.keyboard.press("Enter");
        await waitInPage(page, "the first report", () => document.getElementById("rom-report").textContent);
        await page.keyboard.press("Tab");
        assert.equal(await focused(page), "rom-key");
        await page.keyboard.down("Shift");
        await page.keyboard.press("Tab");
        await page.keyboard.up("Shift");
        assert.equal(await focused(page), "rom-screen");
        await page.keyboard.press("Escape");
        assert.equal(await focused(page), "rom-key");
        await page.keyboard.press("Enter"); // the focused "Press a key"
        await waitInPage(page, "the second report", () => /^Report 2 /.test(document.getElementById("rom-report").textContent));
        checkServed(served);
    } finally {
        await browser.close();
    }
});

// Keys the browser keeps: [key, modifiers]; none reaches the program or is cancelled.
const BROWSER_KEYS = [["Tab", {}], ["Tab", { shiftKey: true }], ["Escape", {}], ["F5", {}], ["F6", {}], ["F11", {}],
    ["F12", {}], ["+", { ctrlKey: true }], ["-", { ctrlKey: true }], ["0", { ctrlKey: true }], ["f", { ctrlKey: true }],
    ["l", { ctrlKey: true }], ["p", { ctrlKey: true }], ["ArrowLeft", { altKey: true }]];

test("the browser keeps its own keys: none is given to the program", async () => {
    const browser = await openBrowser();
    try {
        const { page, served } = browser;
        await openPage(browser, "quenchip");
        await titleOf(page, () => choose(page, small));
        const given = await page.evaluate((keys) => keys.map(([key, modifiers]) => {
            const run = window.quenlix.views.rom.run;
            const before = run.keys.length;
            const event = new KeyboardEvent("keydown", { key, ...modifiers, bubbles: true, cancelable: true });
            document.getElementById("rom-screen").dispatchEvent(event);
            // Escape is the page's own: it moves the focus on, so the browser's is cancelled.
            return [key, modifiers, run.keys.length !== before || (event.defaultPrevented && key !== "Escape")];
        }), [...BROWSER_KEYS, ["a", {}]]);
        assert.deepEqual(given.filter(([, , taken]) => taken), [["a", {}, true]], "keys taken from the browser (a is the program's)");
        checkServed(served);
    } finally {
        await browser.close();
    }
});

// A file given, chosen or dropped, while a file of the page's own has not come: run once it
// comes.
const LATE = [
    ["/rom_view.js", "chosen", (page) => choose(page, small)],
    ["/quenchip.wasm", "chosen", (page) => choose(page, small)],
    ["/rom_view.js", "dropped", (page, bytes) => page.evaluate((base64) => {
        const transfer = new DataTransfer();
        transfer.items.add(new File([Uint8Array.from(atob(base64), (c) => c.charCodeAt(0))], "small.rom"));
        document.getElementById("rom-drop").dispatchEvent(new DragEvent("drop", { dataTransfer: transfer, bubbles: true, cancelable: true }));
    }, bytes.toString("base64"))],
];

for (const [late, how, give] of LATE) {
    test(`a file ${how} before ${late} has come is run`, async () => {
        const browser = await openBrowser();
        try {
            const { page, served } = browser;
            let release;
            served.held.set(late, new Promise((resolve) => { release = resolve; }));
            await page.goto(`${ORIGIN}/index.html#rom`);
            while (!served.requests.includes("/quenlix.js")) await new Promise((resolve) => setTimeout(resolve, 20));
            await waitInPage(page, "the page's module", () => window.quenlix);
            await give(page, fs.readFileSync(small));
            release();
            await waitInPage(page, "the first title frame", () => window.quenlix.views.rom?.firstFrameAt);
            await waitFor(page, "the title screen", (cells) => titleMismatches(cells, "quenchip"));
            assert.match(await page.$eval("#rom-status", (e) => e.textContent), /"small\.rom"/);
            checkServed(served);
        } finally {
            await browser.close();
        }
    });
}

test("the same file chosen again runs again, read anew, its old error gone", async () => {
    const again = path.join(scratch, "again.rom");
    fs.copyFileSync(small, again);
    const browser = await openBrowser();
    try {
        const { page, served } = browser;
        await openPage(browser, "quenchip");
        await titleOf(page, () => choose(page, again));
        await titleOf(page, () => choose(page, again));
        fs.writeFileSync(again, "");
        await refused(browser, () => choose(page, again), 'quenchip: cannot read ROM image "again.rom": it is empty');
        fs.copyFileSync(whole, again);
        await titleOf(page, () => choose(page, again));
        assert.equal(await page.$eval("#rom-message", (e) => e.hidden), true, "the old error stayed");
        await waitInPage(page, "the new listing", () => !document.getElementById("listing").hidden);
        assert.equal(await tableListing(page, "#listing table"), hostListing("quenchip", whole).listing);
        checkServed(served);
    } finally {
        await browser.close();
    }
});

const SAMPLES = [
    ["SeaBIOS (bios.bin)", "bios.bin", `${SEABIOS}/bios.bin`],
    ["Bochs BIOS (BIOS-bochs-legacy)", "BIOS-bochs-legacy", "/usr/share/bochs/BIOS-bochs-legacy"],
    ["LGPL VGA BIOS (vgabios.bin)", "vgabios.bin", "/usr/share/vgabios/vgabios.bin"],
];

test("the samples: each fetched only when chosen, its listing --list --rom's", async () => {
    const browser = await openBrowser();
    try {
        const { page, served } = browser;
        await openPage(browser, "quenchip");
        for (const [label, name, file] of SAMPLES) {
            assert.ok(!served.requests.includes(`/${name}`), `${name} fetched before it was chosen`);
            const [button] = await page.$$(`xpath/.//button[normalize-space()="${label}"]`);
            await titleOf(page, () => button.click());
            await waitInPage(page, "the listing", (n) => document.querySelector("#listing caption").textContent.includes(`"${n}"`), name);
            assert.equal(await tableListing(page, "#listing table"), hostListing("quenchip", file).listing, name);
        }
        checkServed(served);
    } finally {
        await browser.close();
    }
});

test("two ROMs compared: listings lined up by offset, the diff diff -u's", async () => {
    const first = `${SEABIOS}/bios.bin`;
    const second = "/usr/share/bochs/BIOS-bochs-legacy";
    const [a, b] = [first, second].map((file, i) => {
        const listed = path.join(scratch, `listing-${i}.txt`);
        fs.writeFileSync(listed, hostListing("quenchip", file).listing, "latin1");
        return listed;
    });
    const diff = spawnSync("diff", ["-u", a, b], { encoding: "latin1" });
    assert.equal(diff.status, 1, diff.stderr);
    const browser = await openBrowser();
    try {
        const { page, served } = browser;
        await openPage(browser, "quenchip");
        await page.select(".compare-side[data-side='0'] .compare-sample", "bios.bin");
        const chooser = await fileChooser(page, () => page.click(".compare-side[data-side='1'] .compare-choose"));
        await chooser.accept([second]);
        await waitInPage(page, "the comparison", () => !document.getElementById("compare-result").hidden);
        await waitInPage(page, "both sides named", () => [...document.querySelectorAll(".compare-name")].every((e) => e.textContent));
        const shown = (await downloaded(browser, "#compare-download")).text;
        // Past the two lines that name the files (diff's carry their dates).
        const body = (text) => text.split("\n").slice(2).join("\n");
        assert.equal(body(shown), body(diff.stdout));
        const rows = await page.$$eval("#compare-table tbody tr", (trs) => trs.map((tr) => [...tr.cells].map((c) => c.textContent)));
        const offsets = (file) => new Map(parseListing(fs.readFileSync(file, "latin1")).map((m) => [parseInt(m.offset, 16), m]));
        const [inFirst, inSecond] = [offsets(a), offsets(b)];
        assert.equal(rows.length, new Set([...inFirst.keys(), ...inSecond.keys()]).size, "a row an offset");
        for (const [at, , , , , differs] of rows) {
            const offset = parseInt(at.split(":")[1], 16);
            const expected = !inSecond.has(offset) ? "only in the first" : !inFirst.has(offset) ? "only in the second"
                : inFirst.get(offset).text !== inSecond.get(offset).text ? "differs" : "";
            assert.equal(differs, expected, at);
        }
        checkServed(served);
    } finally {
        await browser.close();
    }
});

test("Firefox ESR: the view loads, a run's title and first report, the listing", { skip: !fs.existsSync(FIREFOX) && `${FIREFOX} is missing` }, async () => {
    const file = `${SEABIOS}/bios.bin`;
    const { listing } = hostListing("quenchip", file);
    const messages = parseListing(listing);
    const browser = await openBrowser({ firefox: true });
    try {
        const { page, served } = browser;
        await openPage(browser, "quenchip");
        await titleOf(page, () => choose(page, file));
        await page.focus("#rom-screen");
        await page.keyboard.press("Enter");
        await waitFor(page, "report 1", (cells) => reportMismatches(cells, "quenchip", messages[0], 1));
        assert.equal(await tableListing(page, "#listing table"), listing);
        checkServed(served);
    } finally {
        await browser.close();
    }
});
