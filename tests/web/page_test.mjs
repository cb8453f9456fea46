// The page around the programs: the licences it shows for what it ships, and the emulator
// running only while someone can see it (paused when the page is hidden or the ROM view
// shown, running again when it comes back).
import assert from "node:assert/strict";
import { execFileSync } from "node:child_process";
import fs from "node:fs";
import test from "node:test";
import { ORIGIN, checkServed, openBrowser, skipUnlessReady, waitInPage } from "./browser.mjs";

skipUnlessReady();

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
        // At the title the PC runs a pass a frame, so it runs part of each frame.
        await waitInPage(page, "the title going on", () => window.quenlix.views.pc.emulator.is_running());
        await setHidden(true);
        await waitInPage(page, "the pause", () => !window.quenlix.views.pc.emulator.is_running());
        const polls = await page.evaluate(() => window.quenlix.views.pc.info().polls);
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
        await page.click("#tab-pc");
        await waitInPage(page, "the emulator back", () => window.quenlix.views.pc.emulator.is_running());
        assert.notEqual(await page.evaluate(() => document.activeElement.id), "pc-screen", "the screen took the focus");
        checkServed(served);
    } finally {
        await browser.close();
    }
});
