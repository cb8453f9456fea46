// The real-PC view in Chromium, one group of cases by the first argument:
//   run PROGRAM FIRMWARE: QUENCHIP.COM or QUENLOW.COM booted by the loader in v86 on a
//     firmware of the page's chooser (seabios or bochs). The title, every report and the
//     completion screen are read back from the view's canvas (cells decoded against the VGA
//     BIOS's font) and checked against the model, each report's message being the next line
//     of the host quenchip/quenlow --list over the segment read out of the emulated
//     machine's memory. Keys with and without a character end the pauses; at each the PC
//     is paused.
//   states: changes while the page loads or a PC starts leave one emulator, that runs.
//   loading: each part refused in turn is named, and Retry then works; a slow link shows
//     progress before the title.
//   screen: the picture's size at several windows and device pixel ratios, a whole run by
//     taps alone and by the visible key alone, the browser's keys kept, calm motion.
import assert from "node:assert/strict";
import { execFileSync } from "node:child_process";
import fs from "node:fs";
import os from "node:os";
import path from "node:path";
import test from "node:test";
import { ORIGIN, bytesOf, canvasPixels, checkServed, openBrowser, skipUnlessReady, waitForScreen, waitInPage } from "./browser.mjs";
import { completionRows, decodeCells, parseListing, reportMismatches, rowForm, titleMismatches } from "./screens.mjs";

skipUnlessReady();
const [suite, program = "quenchip", firmware = "seabios"] = process.argv.slice(2);
const FIRMWARE_NAMES = { seabios: "SeaBIOS [0-9.]+ \\(Debian's seabios [^)]+\\)", bochs: "the Bochs BIOS [0-9.]+ \\(Debian's bochsbios [^)]+\\)" };
const FILES = { quenchip: "QUENCHIP.COM", quenlow: "QUENLOW.COM" };
const HOST_BIN = process.env.QUENLIX_HOST_BIN_DIR || path.resolve("build/dev/bin");
// The keys typed in turn: the title's first, then one for each report.
const KEYS = ["F1", "Enter", "ArrowUp", "a", "F10", "Backspace", "Numpad5", "Home"];
const STATE_ENDED = 3;

const info = (page) => page.evaluate(() => window.quenlix.views.pc?.info());
const memory = async (page, address, length) => bytesOf(await page.evaluate((a, n) => {
    const bytes = window.quenlix.views.pc.emulator.read_memory(a, n);
    let text = "";
    for (let i = 0; i < bytes.length; i += 0x8000) text += String.fromCharCode.apply(null, bytes.subarray(i, i + 0x8000));
    return btoa(text);
}, address, length));
const screen = async (page) => {
    const { width, height, base64 } = await canvasPixels(page, () => document.querySelector("#pc-screen canvas").getContext("2d"));
    return decodeCells(bytesOf(base64), width, height);
};
// Waits until the screen that read() gives matches (mismatches() gives []).
const waitFor = (page, what, mismatches) => waitForScreen(page, what, screen, mismatches);
// True once the page has paused the emulated PC at a key wait (or at its end).
const pausedAtWait = () => {
    const view = window.quenlix.views.pc;
    return !view.emulator.is_running() && view.phase(view.info()) === "waiting";
};

// The host program's --list over the segment as the emulated machine holds it, given as a
// raw image from address 0 (the bytes below the segment are never read).
function listingOver(segmentBytes, first) {
    const directory = fs.mkdtempSync(path.join(os.tmpdir(), "quenlix-web-pc-"));
    try {
        const image = path.join(directory, "memory.bin");
        const data = Buffer.alloc(first + segmentBytes.length);
        segmentBytes.copy(data, first);
        fs.writeFileSync(image, data);
        return execFileSync(path.join(HOST_BIN, program), ["--list", "--image", image], { encoding: "latin1" });
    } finally {
        fs.rmSync(directory, { recursive: true, force: true });
    }
}

if (suite === "run") test(`${FILES[program]} in the emulated PC on ${firmware}: the title, every report of the live segment, the completion screen`, async () => {
    const browser = await openBrowser();
    try {
        const { page, served } = browser;
        await page.goto(`${ORIGIN}/index.html`);
        if (program !== "quenchip" || firmware !== "seabios") {
            await waitInPage(page, "the first machine", () => window.quenlix.views.pc?.info());
            await page.select("#program", program);
            await page.select("#pc-firmware", firmware);
        }
        await waitInPage(page, "the title screen", ([file, firmware]) => {
            const view = window.quenlix.views.pc;
            return view?.running?.firmware === firmware && !view.starting
                && document.getElementById("pc-status").textContent.startsWith(file) && view.info()?.polls > 0;
        }, [FILES[program], firmware], 60000);
        await waitFor(page, "the title screen", (cells) => titleMismatches(cells, program));
        assert.match(await page.$eval("#pc-status", (e) => e.textContent),
            new RegExp(`^${FILES[program]} on ${FIRMWARE_NAMES[firmware]} and SeaVGABIOS \\(Debian's seabios [^)]+\\) in v86 [0-9.]+`));
        assert.match(await page.$eval("#pc-firmware-text", (e) => e.textContent), new RegExp(`^${FIRMWARE_NAMES[firmware].split(" \\(")[0]}$`));
        assert.notEqual(await page.evaluate(() => document.activeElement.id), "pc-screen", "the screen took the focus on load");
        await page.focus("#pc-screen");

        await page.keyboard.press(KEYS[0]);
        await waitInPage(page, "the walk's first key wait or the end", () => {
            const i = window.quenlix.views.pc.info();
            return i.waits >= 2 || i.state === 3;
        });
        // Segment F000, or FFFF with its offsets from 10h on above 1 MB (A20 on, as the loader
        // leaves it) or wrapped to the first 64 KB (A20 off).
        const a20 = (await memory(page, 0x20006, 1))[0] === 1;
        const segment = program === "quenchip"
            ? await memory(page, 0xf0000, 0x10000)
            : Buffer.concat([await memory(page, 0xffff0, 0x10), await memory(page, a20 ? 0x100000 : 0, 0xfff0)]);
        const messages = parseListing(listingOver(segment, program === "quenchip" ? 0xf0000 : 0xffff0));
        if (program === "quenchip") assert.ok(messages.length > 0, "no message in the emulated PC's segment F000");

        for (const [index, message] of messages.entries()) {
            const number = index + 1;
            await waitInPage(page, `key wait of report ${number}`, (n) => {
                const i = window.quenlix.views.pc.info();
                return i.waits >= n + 1 || i.state === 3;
            }, number);
            assert.equal((await info(page)).waits, number + 1, `report ${number} of ${messages.length}: the program waits elsewhere`);
            await waitFor(page, `report ${number} (${message.text})`, (cells) => reportMismatches(cells, program, message, number));
            await waitInPage(page, `the PC paused at report ${number}`, pausedAtWait);
            // Said once to a screen reader, from the listing of the same segment.
            await waitInPage(page, `report ${number} announced`, ([start, end]) => {
                const said = document.getElementById("pc-report").textContent;
                return said.startsWith(start) && said.endsWith(end);
            }, [`Report ${number} of ${messages.length}, `, `, ${message.length} characters: ${message.text}`]);
            await page.keyboard.press(KEYS[number % KEYS.length]);
        }

        const ended = await waitInPage(page, "the end of the program", () => {
            const i = window.quenlix.views.pc.info();
            return i.state === 3 ? i : null;
        });
        assert.equal(ended.state, STATE_ENDED);
        assert.equal(ended.status, 0, "exit status");
        assert.equal(ended.waits, messages.length + 1, "key waits beyond the listing's reports");
        assert.equal((await memory(page, 0x449, 1))[0], 0x03, "the completion screen is not in text mode 03h");
        // v86 puts what the program wrote into its text rows at its next screen update,
        // which may come after the end of the program.
        await waitFor(page, "the completion screen", (cells) => completionRows(program)
            .flatMap((expected, r) => (rowForm(cells[r]) === expected ? [] : [[r + 1, rowForm(cells[r]), expected]])));
        await waitInPage(page, "the PC paused at its end", pausedAtWait);
        await waitInPage(page, "the status line's end", () => /ended, exit status 0/.test(document.getElementById("pc-status").textContent));

        // Reboot runs the program again from its title screen.
        await page.click("#pc-reboot");
        assert.equal(await page.evaluate(() => window.quenlix.views.pc.starting), null, "Reboot started another emulator");
        await waitInPage(page, "the title screen after Reboot", () => {
            const i = window.quenlix.views.pc.info();
            return i && i.started && i.state === 2 && i.polls > 0 && i.waits === 0;
        });
        await waitFor(page, "the title screen after Reboot", (c) => titleMismatches(c, program));
        console.log(`${FILES[program]} on ${firmware}: ${messages.length} reports, each equal to --list over the emulated segment`);
        checkServed(served);
    } finally {
        await browser.close();
    }
});

// In the page, before its scripts: every v86 emulator made, in window.emulatorsAlive until
// it is destroyed, and the latest the view announced (its pc-emulator event), in
// window.announced.
function countEmulators() {
    window.emulatorsAlive = new Set();
    document.addEventListener("pc-emulator", (event) => { window.announced = event.detail.emulator; });
    let counted;
    Object.defineProperty(window, "V86", {
        configurable: true,
        get: () => counted,
        set(V86) {
            counted = function (options) {
                const emulator = new V86(options);
                window.emulatorsAlive.add(emulator);
                // While window.holdReady is set, the page hears of a new emulator's readiness
                // only at window.releaseReady().
                if (window.holdReady) {
                    const listen = emulator.add_listener.bind(emulator);
                    emulator.add_listener = (event, listener) => listen(event, event !== "emulator-ready" ? listener
                        : () => { window.releaseReady = listener; });
                }
                const destroy = emulator.destroy.bind(emulator);
                emulator.destroy = async () => {
                    await destroy();
                    window.emulatorsAlive.delete(emulator);
                };
                return emulator;
            };
        },
    });
}

// Changes the select to each value in turn within one task of the page.
const changeInTurn = (page, selector, values) => page.evaluate((id, list) => {
    const select = document.querySelector(id);
    for (const value of list) {
        select.value = value;
        select.dispatchEvent(new Event("change"));
    }
}, selector, values);

const setHidden = (page, hidden) => page.evaluate((h) => {
    Object.defineProperty(document, "hidden", { configurable: true, get: () => h });
    document.dispatchEvent(new Event("visibilitychange"));
}, hidden);

// Waits until the view has one emulator, none starting, running program on firmware at
// its title, and shows that title; then, shown, the title goes on, or hidden, it does not.
async function checkOneEmulator(page, what, { program = "quenchip", firmware = "seabios", hidden = false } = {}) {
    await waitInPage(page, `${what}: one emulator at the title`, ([name, system, hidden]) => {
        const view = window.quenlix.views.pc;
        return view && !view.starting && view.running?.program === name && view.running?.firmware === system
            && window.emulatorsAlive.size === 1 && window.emulatorsAlive.has(view.emulator) && window.announced === view.emulator
            && (hidden || view.info()?.polls > 0);
    }, [program, firmware, hidden]);
    const polls = (await info(page)).polls;
    if (hidden) {
        await waitInPage(page, `${what}: paused while hidden`, () => !window.quenlix.views.pc.emulator.is_running());
        await page.evaluate(() => new Promise((resolve) => setTimeout(resolve, 200)));
        assert.equal((await info(page)).polls, polls, `${what}: the PC ran while hidden`);
        return;
    }
    await waitInPage(page, `${what}: the title going on`, (n) => window.quenlix.views.pc.info().polls > n, polls);
    await waitFor(page, `${what}: the title on the canvas`, (cells) => titleMismatches(cells, program));
}

const STATE_CASES = [
    {
        name: "the views clicked quickly during the first load",
        act: async (page) => {
            for (const tab of ["#tab-rom", "#tab-pc", "#tab-rom", "#tab-pc"]) await page.click(tab);
        },
    },
    {
        name: "the program changed and changed back while the new PC starts",
        act: (page) => changeInTurn(page, "#program", ["quenlow", "quenchip"]),
        kept: true,
    },
    {
        name: "the program changed back once the new emulator is built, before it is ready",
        act: async (page) => {
            await page.evaluate(() => { window.holdReady = true; });
            await page.select("#program", "quenlow");
            await waitInPage(page, "the new emulator built", () => window.quenlix.views.pc.starting?.emulator && window.releaseReady);
            await page.select("#program", "quenchip");
            await page.evaluate(() => window.releaseReady());
        },
        kept: true,
    },
    {
        name: "the firmware changed and changed back while the new PC starts",
        act: (page) => changeInTurn(page, "#pc-firmware", ["bochs", "seabios"]),
        kept: true,
    },
    {
        name: "the firmware changed",
        act: async (page) => {
            await checkOneEmulator(page, "first");
            await page.select("#pc-firmware", "bochs");
        },
        firmware: "bochs",
    },
    {
        name: "the program and then the firmware changed while the first change starts",
        act: async (page) => {
            await checkOneEmulator(page, "first");
            await changeInTurn(page, "#program", ["quenlow"]);
            await changeInTurn(page, "#pc-firmware", ["bochs"]);
        },
        program: "quenlow",
        firmware: "bochs",
    },
    {
        name: "the page hidden and shown within one emulator tick",
        act: async (page) => {
            await checkOneEmulator(page, "first");
            await page.evaluate(() => {
                for (const hidden of [true, false]) {
                    Object.defineProperty(document, "hidden", { configurable: true, get: () => hidden });
                    document.dispatchEvent(new Event("visibilitychange"));
                }
            });
        },
        kept: true,
    },
    {
        name: "the page hidden while a new PC starts",
        act: async (page) => {
            await checkOneEmulator(page, "first");
            await changeInTurn(page, "#program", ["quenlow"]);
            await setHidden(page, true);
        },
        program: "quenlow",
        hidden: true,
    },
    {
        name: "Reboot",
        act: async (page) => {
            await checkOneEmulator(page, "first");
            await page.click("#pc-reboot");
        },
        kept: true,
    },
];

if (suite === "states") test("changes while the page loads or a PC starts leave one emulator", async (t) => {
    const browser = await openBrowser();
    try {
        const { page, served } = browser;
        await page.evaluateOnNewDocument(countEmulators);
        for (const { name, act, kept, ...expected } of STATE_CASES) {
            await t.test(name, async () => {
                await page.goto(`${ORIGIN}/index.html`);
                let first = null;
                if (kept) {
                    await checkOneEmulator(page, `${name}, before`);
                    first = await page.evaluateHandle(() => window.quenlix.views.pc.emulator);
                }
                await act(page);
                await checkOneEmulator(page, name, expected);
                if (first) assert.ok(await page.evaluate((e) => e === window.quenlix.views.pc.emulator, first), "the running PC was replaced");
                if (expected.hidden) {
                    await setHidden(page, false);
                    await checkOneEmulator(page, `${name}, shown again`, { ...expected, hidden: false });
                }
                checkServed(served);
            });
        }
    } finally {
        await browser.close();
    }
});

// Each part of the real-PC view, refused in turn, and the firmware a change asks for.
const PARTS = ["libv86.js", "v86.wasm", "bios.bin", "vgabios-stdvga.bin", "loader.bin", "QUENCHIP.COM"];

// Waits until the status line names file as what stopped the start, with Retry offered.
const waitForRefusal = (page, file) => waitInPage(page, `the refusal of ${file} said`, (name) => {
    const status = document.getElementById("pc-status").textContent;
    return status.includes("cannot start") && status.includes(`${name} could not be fetched`) && !document.getElementById("pc-retry").hidden;
}, file);

// In the page, before its scripts: the status line's texts, in window.statusTexts, as they
// are shown before the first emulator runs (and so before any frame of the PC).
function recordStatus() {
    window.statusTexts = [];
    document.addEventListener("DOMContentLoaded", () => {
        const status = document.getElementById("pc-status");
        new MutationObserver(() => {
            if (!window.quenlix?.views?.pc?.emulator) window.statusTexts.push(status.textContent);
        }).observe(status, { childList: true, characterData: true, subtree: true });
    });
}

if (suite === "loading") test("a refused part is named and retried; a slow link shows progress", async (t) => {
    const browser = await openBrowser();
    try {
        const { page, served } = browser;
        await page.evaluateOnNewDocument(countEmulators);
        for (const file of PARTS) {
            await t.test(`${file} refused, then given`, async () => {
                let refusing = true;
                served.refuse = (pathname) => refusing && pathname === `/${file}`;
                await page.goto(`${ORIGIN}/index.html`);
                await waitForRefusal(page, file);
                assert.equal(await page.evaluate(() => window.emulatorsAlive.size), 0, "an emulator left behind");
                refusing = false;
                await page.click("#pc-retry");
                await checkOneEmulator(page, `${file} given`);
                assert.equal(await page.$eval("#pc-retry", (e) => e.hidden), true, "Retry still offered");
            });
        }
        await t.test("the new firmware refused: the running PC stays", async () => {
            let refusing = true;
            served.refuse = (pathname) => refusing && pathname === "/BIOS-bochs-legacy";
            await page.goto(`${ORIGIN}/index.html`);
            await checkOneEmulator(page, "SeaBIOS");
            await page.select("#pc-firmware", "bochs");
            await waitForRefusal(page, "BIOS-bochs-legacy");
            assert.match(await page.$eval("#pc-status", (e) => e.textContent), /^QUENCHIP\.COM on SeaBIOS /);
            await checkOneEmulator(page, "SeaBIOS kept");
            refusing = false;
            await page.click("#pc-retry");
            await checkOneEmulator(page, "the Bochs BIOS given", { firmware: "bochs" });
        });
        await t.test("a firmware that never reaches the title: said in words", async () => {
            served.refuse = () => false;
            // Its reset vector halts with interrupts off.
            const halting = Buffer.alloc(0x10000, 0xf4);
            halting.set([0xfa, 0xf4, 0xeb, 0xfd], 0xfff0);
            served.replace = (pathname) => (pathname === "/BIOS-bochs-legacy" ? halting : null);
            await page.goto(`${ORIGIN}/index.html`);
            await checkOneEmulator(page, "SeaBIOS");
            await page.evaluate(() => { window.quenlix.views.pc.titleTimeoutMs = 2000; });
            await page.select("#pc-firmware", "bochs");
            await waitInPage(page, "the failure said", () => /: the Bochs BIOS [0-9.]+ did not bring the program to its title screen within 2 s$/
                .test(document.getElementById("pc-status").textContent));
        });
        served.refuse = () => false;
        served.replace = () => null;
        checkServed(served);
    } finally {
        await browser.close();
    }

    await t.test("a slow link: each part's progress before the first frame", async () => {
        const slow = await openBrowser({ server: true });
        try {
            const { page, served } = slow;
            await page.evaluateOnNewDocument(recordStatus);
            const session = await page.createCDPSession();
            await session.send("Network.enable");
            const bytesPerSecond = 4e6 / 8; // 4 Mbit/s: v86.wasm takes about 4 s
            await session.send("Network.emulateNetworkConditions",
                { offline: false, latency: 40, downloadThroughput: bytesPerSecond, uploadThroughput: bytesPerSecond });
            await page.goto(`${served.origin}/index.html`);
            await waitInPage(page, "the title over a slow link", () => window.quenlix.views.pc?.info()?.polls > 0, undefined, 60000);
            const texts = await page.evaluate(() => window.statusTexts);
            const part = (text, file) => Number(new RegExp(`starting: .*\\b${file.replace(".", "\\.")} (\\d+) %`).exec(text)?.[1]);
            for (const file of ["libv86.js", "v86.wasm"]) {
                assert.ok(texts.some((text) => part(text, file) > 0 && part(text, file) < 100),
                    `no progress of ${file} shown: ${JSON.stringify(texts.slice(0, 8))}`);
            }
            for (const file of ["bios.bin", "vgabios-stdvga.bin", "loader.bin", "QUENCHIP.COM"])
                assert.ok(texts.some((text) => part(text, file) >= 0), `${file} never named while loading`);
            checkServed(served);
        } finally {
            await slow.close();
        }
    });
});

// Windows the screen must fit, each with what a whole run there is driven by.
const VIEWPORTS = [
    { width: 390, height: 844, deviceScaleFactor: 3, isMobile: true, hasTouch: true, run: "taps" },
    { width: 1280, height: 800, deviceScaleFactor: 1 },
    { width: 1400, height: 1000, deviceScaleFactor: 1 },
    { width: 1920, height: 1080, deviceScaleFactor: 2, run: "key" },
    { width: 2560, height: 1440, deviceScaleFactor: 1.25 },
];

// The canvas's place and the room it has, in CSS pixels, and the page's scroll width.
const geometry = (page) => page.evaluate(() => {
    const canvas = document.querySelector("#pc-screen canvas");
    const parent = canvas.parentElement;
    const style = getComputedStyle(parent);
    const rect = canvas.getBoundingClientRect();
    return {
        left: rect.left, width: rect.width, height: rect.height,
        room: parent.clientWidth - parseFloat(style.paddingLeft) - parseFloat(style.paddingRight),
        viewport: document.documentElement.clientWidth, innerHeight: window.innerHeight,
        scrollWidth: document.documentElement.scrollWidth, rendering: getComputedStyle(canvas).imageRendering,
    };
});

// Where the picture's size breaks the rule: inside the viewport, a whole number of device
// pixels per picture pixel where one fills 80 % of the room, else the room filled.
function fitProblems(box, ratio) {
    const problems = [];
    if (box.left < 0 || box.left + box.width > box.viewport + 0.5) problems.push(`picture outside the viewport: ${JSON.stringify(box)}`);
    if (box.height > box.innerHeight) problems.push(`picture taller than the viewport: ${box.height}`);
    if (box.scrollWidth > box.viewport) problems.push(`the page scrolls sideways: ${box.scrollWidth} > ${box.viewport}`);
    const most = Math.min((Math.min(box.room, box.viewport) * ratio) / 640, (box.innerHeight * ratio) / 400);
    const whole = Math.floor(most);
    const scale = whole >= 1 && whole >= 0.8 * most ? whole : most;
    // A scaled picture may be up to one step of 8 x 5 device pixels under the room, so that
    // its pixels land where nearest-neighbour sampling puts them.
    const slack = scale === whole ? 1.01 : 8.01;
    const [width, height] = [box.width * ratio, box.height * ratio];
    if (width > 640 * scale + 1.01 || 640 * scale - width > slack || Math.abs(height - width * 400 / 640) > 1.01)
        problems.push(`picture ${width} x ${height} device pixels, not ${640 * scale} x ${400 * scale}`);
    if (box.rendering !== "pixelated") problems.push(`drawn ${box.rendering}, not nearest-neighbour`);
    return problems;
}

// The cells shown on screen, from a screenshot of the canvas at a whole scale (the centre of
// every scale-th device pixel), or null where no whole scale is used.
async function shownCells(page, ratio) {
    const box = await geometry(page);
    const scale = Math.round(box.width * ratio) / 640;
    if (!Number.isInteger(scale)) return null;
    // The viewport's screenshot, the canvas where the window shows it (whole device pixels).
    const rect = await page.$eval("#pc-screen canvas", (c) => JSON.parse(JSON.stringify(c.getBoundingClientRect())));
    const png = await page.screenshot({ encoding: "base64" });
    const base64 = await page.evaluate(async (data, k, left, top) => {
        const image = new Image();
        image.src = `data:image/png;base64,${data}`;
        await image.decode();
        const canvas = new OffscreenCanvas(image.width, image.height);
        const context = canvas.getContext("2d");
        context.drawImage(image, 0, 0);
        const pixels = context.getImageData(0, 0, image.width, image.height).data;
        const picked = new Uint8Array(640 * 400 * 4);
        // Each picture pixel read at its centre.
        const centre = k >> 1;
        for (let y = 0; y < 400; ++y)
            for (let x = 0; x < 640; ++x) {
                const at = ((top + y * k + centre) * image.width + left + x * k + centre) * 4;
                picked.set(pixels.subarray(at, at + 4), (y * 640 + x) * 4);
            }
        let text = "";
        for (let i = 0; i < picked.length; i += 0x8000) text += String.fromCharCode.apply(null, picked.subarray(i, i + 0x8000));
        return btoa(text);
    }, png, scale, Math.round(rect.x * ratio), Math.round(rect.y * ratio));
    return decodeCells(bytesOf(base64), 640, 400);
}

// Goes through a whole run with press() as the only key: the title, each report, the end.
async function runThrough(page, press) {
    const view = () => page.evaluate(() => window.quenlix.views.pc.info());
    for (let waits = 1; ; ++waits) {
        const now = await view();
        if (now.state === STATE_ENDED) return now;
        await press();
        await waitInPage(page, `key wait ${waits + 1} or the end`, (n) => {
            const i = window.quenlix.views.pc.info();
            return i.state === 3 || (i.waits >= n && window.quenlix.views.pc.phase(i) === "waiting");
        }, waits + 1);
    }
}

// The browser's keys, sent to the focused screen: none may be taken from the browser.
const BROWSER_KEYS = [
    { code: "Tab" }, { code: "Tab", shiftKey: true }, { code: "F5" }, { code: "F6" }, { code: "F11" }, { code: "F12" },
    { code: "KeyL", ctrlKey: true }, { code: "KeyF", ctrlKey: true }, { code: "KeyP", ctrlKey: true },
    { code: "Equal", ctrlKey: true }, { code: "Minus", ctrlKey: true }, { code: "ArrowLeft", altKey: true },
];

// Colour changes a second of the title as the canvas shows it, sampled at every frame for
// a few seconds.
const titleChangesPerSecond = (page) => page.evaluate(() => new Promise((resolve) => {
    const context = document.querySelector("#pc-screen canvas").getContext("2d");
    const seconds = 3;
    let last = null;
    let changes = 0;
    const start = performance.now();
    const sample = (now) => {
        const row = context.getImageData(0, 16, 640, 16).data;
        const colours = new Set();
        for (let i = 0; i < row.length; i += 4) colours.add((row[i] << 16) | (row[i + 1] << 8) | row[i + 2]);
        const seen = [...colours].sort().join(",");
        if (last !== null && seen !== last) ++changes;
        last = seen;
        if (now - start < seconds * 1000) requestAnimationFrame(sample);
        else resolve(changes / seconds);
    };
    requestAnimationFrame(sample);
}));

if (suite === "screen") test("the screen fits, takes taps and the visible key, keeps the browser's keys, moves calmly", async (t) => {
    const browser = await openBrowser();
    try {
        const { page, served } = browser;
        for (const viewport of VIEWPORTS) {
            const { run, ...size } = viewport;
            await t.test(`${size.width} x ${size.height} at ${size.deviceScaleFactor}${run ? `, a run by ${run}` : ""}`, async () => {
                await page.setViewport(size);
                await page.goto(`${ORIGIN}/index.html`);
                await waitInPage(page, "the title", () => window.quenlix.views.pc?.info()?.polls > 0);
                await waitFor(page, "the title", (cells) => titleMismatches(cells, "quenchip"));
                await page.$eval("#pc-screen", (e) => e.scrollIntoView());
                const box = await geometry(page);
                assert.deepEqual(fitProblems(box, size.deviceScaleFactor), []);
                // v86 stops only at the end of a tick, which may draw the start of the next
                // pass: a frame can show the title's first row in two colours, so a few are looked at.
                let cells = await shownCells(page, size.deviceScaleFactor);
                for (let look = 1; cells && look < 10 && titleMismatches(cells, "quenchip").length; ++look) {
                    cells = await shownCells(page, size.deviceScaleFactor);
                }
                if (cells) assert.deepEqual(titleMismatches(cells, "quenchip"), [], "the title as shown on screen");
                if (!run) return;
                const press = run === "taps"
                    ? async () => {
                        const rect = await page.$eval("#pc-screen canvas", (c) => JSON.parse(JSON.stringify(c.getBoundingClientRect())));
                        await page.touchscreen.tap(rect.x + rect.width / 2, rect.y + rect.height / 2);
                    }
                    : () => page.click("#pc-key");
                const ended = await runThrough(page, press);
                assert.equal(ended.status, 0, "exit status");
                await waitFor(page, "the completion screen", (c) => completionRows("quenchip")
                    .flatMap((expected, r) => (rowForm(c[r]) === expected ? [] : [[r + 1, rowForm(c[r]), expected]])));
                assert.deepEqual(fitProblems(await geometry(page), size.deviceScaleFactor), [], "the text mode's picture");
                const shown = await shownCells(page, size.deviceScaleFactor);
                if (shown) assert.equal(rowForm(shown[1]), completionRows("quenchip")[1], "the completion screen as shown");
            });
        }

        await t.test("Fullscreen shows the screen alone, fitted the same way", async () => {
            await page.setViewport({ width: 1920, height: 1080, deviceScaleFactor: 1 });
            await page.goto(`${ORIGIN}/index.html`);
            await waitFor(page, "the title", (cells) => titleMismatches(cells, "quenchip"));
            const onPage = await page.$eval("#pc-screen canvas", (c) => c.getBoundingClientRect().width);
            await page.click("#pc-fullscreen");
            await waitInPage(page, "the screen in fullscreen", () => document.fullscreenElement?.id === "pc-screen"
                && Math.round(document.querySelector("#pc-screen canvas").getBoundingClientRect().height) === innerHeight);
            const box = await geometry(page);
            assert.deepEqual(fitProblems(box, 1), []);
            // Twice would fill only 74 % of the height, so the picture is fitted to it.
            assert.equal(Math.round(box.height), 1080, "the screen's height not filled");
            await page.keyboard.press("Escape");
            await page.evaluate(() => document.fullscreenElement && document.exitFullscreen());
            await waitInPage(page, "the page again", (width) => !document.fullscreenElement
                && document.querySelector("#pc-screen canvas").getBoundingClientRect().width === width, onPage);
        });

        await t.test("the browser's keys stay the browser's; Escape and Tab leave the screen", async () => {
            await page.setViewport({ width: 1280, height: 800, deviceScaleFactor: 1 });
            await page.goto(`${ORIGIN}/index.html`);
            await waitInPage(page, "the title", () => window.quenlix.views.pc?.info()?.polls > 0);
            await page.focus("#pc-screen");
            const taken = await page.evaluate((keys) => keys.filter((key) => {
                const event = new KeyboardEvent("keydown", { ...key, key: key.code, bubbles: true, cancelable: true });
                document.getElementById("pc-screen").dispatchEvent(event);
                return event.defaultPrevented;
            }), BROWSER_KEYS);
            assert.deepEqual(taken, [], "keys taken from the browser");
            const polls = (await info(page)).polls;
            await waitInPage(page, "the title going on", (n) => window.quenlix.views.pc.info().polls > n + 20, polls);
            assert.equal((await info(page)).waits, 0, "a browser's key reached the PC");
            for (const key of ["Escape", "Tab"]) {
                await page.focus("#pc-screen");
                await page.keyboard.press(key);
                assert.notEqual(await page.evaluate(() => document.activeElement.id), "pc-screen", `${key} left the focus on the screen`);
            }
            assert.equal((await info(page)).waits, 0, "Escape or Tab reached the PC");
            await page.focus("#pc-screen");
            await page.keyboard.press("a");
            await waitInPage(page, "the title ended by a key", () => window.quenlix.views.pc.info().waits > 0);
        });

        for (const { reduce, check } of [
            { reduce: true, check: (rate) => assert.ok(rate <= 3, `${rate} colour changes a second with reduced motion`) },
            { reduce: false, check: (rate) => assert.ok(rate > 10, `${rate} colour changes a second, where the title changes at every pass`) },
        ]) {
            await t.test(`the title's colour changes ${reduce ? "with" : "without"} reduced motion`, async () => {
                await page.emulateMediaFeatures([{ name: "prefers-reduced-motion", value: reduce ? "reduce" : "no-preference" }]);
                await page.goto(`${ORIGIN}/index.html`);
                await waitFor(page, "the title", (cells) => titleMismatches(cells, "quenchip"));
                check(await titleChangesPerSecond(page));
            });
        }
        checkServed(served);
    } finally {
        await browser.close();
    }
});
