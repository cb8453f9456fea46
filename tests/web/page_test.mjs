// The page around the programs: the licences it shows for what it ships, the emulator
// running only while someone can see it (paused when the page is hidden or the ROM view
// shown, running again when it comes back), its hygiene (the Content-Security-Policy,
// dark controls, a line for a page not served or without JavaScript), and the real-PC
// view's listing of its live segment.
import assert from "node:assert/strict";
import { execFileSync } from "node:child_process";
import fs from "node:fs";
import os from "node:os";
import path from "node:path";
import test from "node:test";
import { ORIGIN, PAGE_DIR, checkServed, openBrowser, skipUnlessReady, waitInPage } from "./browser.mjs";

skipUnlessReady();
const HOST_BIN = process.env.QUENLIX_HOST_BIN_DIR || path.resolve("build/dev/bin");

// Each firmware package the page ships, with a line its copyright file holds.
const FIRMWARE_PACKAGES = [
    { package: "seabios", copyright: "Kevin O'Connor" },
    { package: "bochsbios", copyright: "The Bochs Project" },
    { package: "vgabios", copyright: "The LGPL VGABios developers Team" },
];

test("the licences of Quenlix, v86 and each firmware, with the firmware's source package", async () => {
    const browser = await openBrowser();
    try {
        const { page, served } = browser;
        await page.goto(`${ORIGIN}/index.html#rom`);
        await page.click('a[href="licences.html"]');
        await page.waitForSelector("h1");
        const text = await page.evaluate(() => document.body.innerText);
        const expected = [
            fs.readFileSync(new URL("../../LICENSE", import.meta.url), "utf8").split("\n")[2],
            "Copyright (c) 2012, The v86 contributors",
            "GNU LESSER GENERAL PUBLIC LICENSE",
            "Version 3, 29 June 2007",
            "Version 2.1, February 1999",
            "GNU GENERAL PUBLIC LICENSE",
        ];
        for (const { package: name, copyright } of FIRMWARE_PACKAGES) {
            const [source, sourceVersion, version] = execFileSync("dpkg-query",
                ["-W", "-f=${source:Package} ${source:Version} ${Version}", name], { encoding: "utf8" }).split(" ");
            expected.push(copyright, `Debian's binary package ${name} ${version}`,
                `Debian's source package ${source} version ${sourceVersion}`, `apt-get source ${source}=${sourceVersion}`);
        }
        for (const line of expected) assert.ok(text.replace(/\s+/g, " ").includes(line), `the licences page lacks "${line}"`);
        checkServed(served);
    } finally {
        await browser.close();
    }
});

test("the emulator pauses while the page is hidden or the other view shown", async () => {
    const browser = await openBrowser();
    try {
        const { page, served } = browser;
        await page.goto(`${ORIGIN}/index.html`);
        await waitInPage(page, "the title screen", () => window.quenlix.views.pc?.info()?.polls > 0);
        const setHidden = (hidden) => page.evaluate((h) => {
            Object.defineProperty(document, "hidden", { configurable: true, get: () => h });
            document.dispatchEvent(new Event("visibilitychange"));
        }, hidden);
        // At the title the PC runs a pass now and then, for a moment each: its key polls
        // show it going on where a look at is_running() may fall between them.
        const polling = () => window.quenlix.views.pc.info().polls;
        await waitInPage(page, "the title going on", (n) => window.quenlix.views.pc.info().polls > n,
            await page.evaluate(polling));
        await setHidden(true);
        await waitInPage(page, "the pause", () => !window.quenlix.views.pc.emulator.is_running());
        const polls = await page.evaluate(polling);
        // Turns of the page's event loop, in each of which a running emulator takes a slice.
        await page.evaluate(async () => {
            for (let turn = 0; turn < 50; turn++) await new Promise((resolve) => setTimeout(resolve, 0));
        });
        assert.equal(await page.evaluate(() => window.quenlix.views.pc.info().polls), polls, "the title went on while hidden");
        assert.match(await page.evaluate(() => window.quenlix.views.pc.state()), /\(paused\)$/);
        await setHidden(false);
        await waitInPage(page, "the title again", (n) => window.quenlix.views.pc.info().polls > n, polls);

        await page.click("#tab-rom");
        await waitInPage(page, "the pause in the ROM view",
            () => document.getElementById("pc").hidden && !window.quenlix.views.pc.shown && !window.quenlix.views.pc.emulator.is_running());
        const hiddenPolls = await page.evaluate(polling);
        await page.click("#tab-pc");
        await waitInPage(page, "the emulator back", (n) => window.quenlix.views.pc.info().polls > n, hiddenPolls);
        assert.notEqual(await page.evaluate(() => document.activeElement.id), "pc-screen", "the screen took the focus");
        checkServed(served);
    } finally {
        await browser.close();
    }
});

const POLICY = "default-src 'self'; script-src 'self' 'wasm-unsafe-eval'; worker-src 'self' blob:; style-src 'self'; img-src 'self' data:";

test("hygiene: the Content-Security-Policy holds, dark controls, the source linked", async () => {
    const browser = await openBrowser();
    try {
        const { page, served } = browser;
        await page.goto(`${ORIGIN}/index.html#rom`);
        await waitInPage(page, "the ROM view", () => window.quenlix.views.rom);
        const seen = await page.evaluate(() => ({
            policy: document.querySelector('meta[http-equiv="Content-Security-Policy"]').content,
            scheme: getComputedStyle(document.documentElement).colorScheme,
            unserved: getComputedStyle(document.getElementById("unserved")).display,
            source: document.querySelector('footer a[href="licences.html#source"]') !== null,
        }));
        assert.deepEqual(seen, { policy: POLICY, scheme: "dark", unserved: "none", source: true });
        // The policy is in force: a script written into the page does not run.
        const ran = await page.evaluate(() => {
            const script = document.createElement("script");
            script.textContent = "window.inlineRan = true";
            document.head.append(script);
            return window.inlineRan === true;
        });
        assert.equal(ran, false, "an inline script ran");
        assert.ok(served.errors.some((error) => /Content.Security.Policy/i.test(error)), "the refusal was not reported");
        served.errors.length = 0;
        await page.goto(`${ORIGIN}/licences.html`);
        assert.ok((await page.$eval("#source", (e) => e.nextElementSibling.textContent)).includes("bash scripts/web.sh"));
        checkServed(served);
    } finally {
        await browser.close();
    }
});

// The page as a file (no server) and with no JavaScript: a line that says what to do.
const UNSERVED = [
    ["opened from file://", false, `file://${PAGE_DIR}/index.html`, "#unserved", /serve its\s+folder.*bash scripts\/web\.sh/s],
    ["without JavaScript", true, `${ORIGIN}/index.html`, "noscript + *", /turn\s+JavaScript on/],
];

for (const [what, noScript, address, shown, text] of UNSERVED) {
    test(`the page ${what} says what to do`, async () => {
        const browser = await openBrowser();
        try {
            const { page } = browser;
            if (noScript) await page.setJavaScriptEnabled(false);
            await page.goto(address);
            // The line for a page not served shows after a moment (a served page never shows it).
            const deadline = Date.now() + 5000;
            let visible = [];
            while (visible.length === 0 && Date.now() < deadline) {
                visible = await page.evaluate(() => [...document.querySelectorAll("body > .message, body > noscript")]
                    .filter((e) => e.checkVisibility({ visibilityProperty: true })).map((e) => e.textContent));
                if (visible.length === 0) await new Promise((resolve) => setTimeout(resolve, 50));
            }
            assert.equal(visible.length, 1, `shown: ${JSON.stringify(visible)}`);
            assert.match(visible[0], text);
        } finally {
            await browser.close();
        }
    });
}

// The real-PC view's listing: --list over the segment as the emulated PC holds it.
for (const [program, segment] of [["quenchip", 0xF000], ["quenlow", 0xFFFF]]) {
    test(`the real PC's listing (${program}) is --list over its live segment`, async () => {
        const browser = await openBrowser();
        const scratch = fs.mkdtempSync(path.join(os.tmpdir(), "quenlix-pc-listing-"));
        try {
            const { page, served } = browser;
            await page.goto(`${ORIGIN}/index.html`);
            if (program !== "quenchip") {
                // Once the first PC is up: a change while it starts is the PC view's own case.
                await waitInPage(page, "the first title", () => window.quenlix.views.pc?.info()?.polls > 0);
                await page.select("#program", program);
            }
            await waitInPage(page, "the listing", (p) => !document.getElementById("pc-listing").hidden &&
                document.querySelector("#pc-listing caption").textContent.startsWith(p), program, 60000);
            const rows = await page.$$eval("#pc-listing tbody tr", (trs) => trs.map((tr) => `${[...tr.cells].map((c) => c.textContent).join("\t")}\n`).join(""));
            const bytes = Buffer.from(await page.evaluate((at) => btoa(String.fromCharCode(...window.quenlix.views.pc.emulator.read_memory(at, 0x10000))), segment * 16), "base64");
            const image = path.join(scratch, "memory.bin");
            fs.writeFileSync(image, Buffer.concat([Buffer.alloc(segment * 16), bytes]));
            const listing = execFileSync(path.join(HOST_BIN, program), ["--list", "--image", image], { encoding: "latin1" });
            assert.equal(rows, listing);
            checkServed(served);
        } finally {
            await browser.close();
            fs.rmSync(scratch, { recursive: true, force: true });
        }
    });
}
