// The ROM view in Chromium: files given to the page's file chooser, walked by the
// programs' WebAssembly build. For each case the title and every report are read back
// from the canvas (cells decoded against the VGA BIOS's font) and checked against the
// model, each report's message being the next line of the host program's --list --rom
// over the same file, and the listing panel (its text and its download) is that listing
// exactly, and the notice above the screen the line it prints on standard error (none for
// a file of exactly 64 KB); keys with and without a character end the pauses. Files that
// cannot be used get their one-line message and no run.
import assert from "node:assert/strict";
import { spawnSync } from "node:child_process";
import fs from "node:fs";
import os from "node:os";
import path from "node:path";
import test from "node:test";
import { ORIGIN, bytesOf, canvasPixels, checkServed, openBrowser, skipUnlessReady, waitForScreen, waitInPage } from "./browser.mjs";
import { completionRows, decodeCells, parseListing, reportMismatches, rowForm, titleMismatches } from "./screens.mjs";

skipUnlessReady();
const HOST_BIN = process.env.QUENLIX_HOST_BIN_DIR || path.resolve("build/dev/bin");
const SEABIOS = "/usr/share/seabios";
const KEYS = ["Enter", "F1", "x", "ArrowDown", "Escape", "F12", " ", "PageUp"];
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
    await browser.page.goto(`${ORIGIN}/index.html#rom`);
    await waitInPage(browser.page, "the ROM view", () => window.quenlix.views.rom);
    if (program !== "quenchip") await browser.page.select("#program", program);
}

async function choose(page, file) {
    const input = await page.$("#rom-file");
    await input.uploadFile(file);
}

const WALKS = [
    ["quenchip", `${SEABIOS}/bios.bin`],
    ["quenchip", `${SEABIOS}/bios-256k.bin`],
    ["quenchip", small],
    ["quenchip", whole],
    ["quenlow", `${SEABIOS}/bios.bin`],
];

for (const [program, file] of WALKS) {
    test(`${program} walks ${path.basename(file)}: every report, the listing and the notice are --list --rom's`, async () => {
        const { listing, said } = hostListing(program, file);
        const messages = parseListing(listing);
        const browser = await openBrowser();
        try {
            const { page, served } = browser;
            await openPage(browser, program);
            await choose(page, file);
            await waitInPage(page, "the first title frame", () => window.quenlix.views.rom.firstFrameAt);
            await waitFor(page, "the title screen", (cells) => titleMismatches(cells, program));
            assert.equal(await page.evaluate(() => document.activeElement.id), "rom-screen", "the screen does not have the focus");
            await page.keyboard.press(KEYS[0]);
            for (const [index, message] of messages.entries()) {
                const number = index + 1;
                await waitFor(page, `report ${number} of ${messages.length} (${message.text})`,
                    (cells) => reportMismatches(cells, program, message, number));
                await page.keyboard.press(KEYS[number % KEYS.length]);
            }
            await waitFor(page, "the completion screen", (cells) => {
                const rows = cells.map(rowForm);
                return rows.flatMap((seen, r) => (seen === completionRows(program)[r] ? [] : [[r + 1, seen]]));
            });
            await waitInPage(page, "the end of the run", () => /ended, exit status 0$/.test(document.getElementById("rom-status").textContent));
            assert.equal(await page.$eval("#listing-lines", (e) => e.textContent), listing);
            assert.equal(await page.$eval("#listing", (e) => e.hidden), false);
            const download = await page.$eval("#listing-download", async (a) => ({
                name: a.download,
                text: await (await fetch(a.href)).text(),
            }));
            assert.deepEqual(download, { name: `${program}-${path.basename(file)}.txt`, text: listing });
            // The copy ends after the click, once the clipboard has taken the text.
            await page.click("#listing-copy");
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
