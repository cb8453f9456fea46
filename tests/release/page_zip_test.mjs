// The web page's zip of dist/ (QUENLIX_DIST_DIR) as a static host serves it: unpacked, its
// folder served by Python's plain http.server on 127.0.0.1, loaded in headless Chromium,
// and QUENCHIP.COM in the emulated PC taken from its title to its first report, which must
// show the first message of the host quenchip's --list over the emulated segment F000.
import assert from "node:assert/strict";
import { execFileSync, spawn } from "node:child_process";
import fs from "node:fs";
import os from "node:os";
import path from "node:path";
import readline from "node:readline";
import test from "node:test";
import { fileURLToPath } from "node:url";
import { bytesOf, canvasPixels, checkServed, openBrowser, waitForScreen, waitInPage } from "../web/browser.mjs";
import { decodeCells, parseListing, reportMismatches, titleMismatches } from "../web/screens.mjs";

const SOURCE_DIR = fileURLToPath(new URL("../..", import.meta.url));
const DIST_DIR = process.env.QUENLIX_DIST_DIR || path.join(SOURCE_DIR, "dist");
const HOST_BIN = process.env.QUENLIX_HOST_BIN_DIR || path.join(SOURCE_DIR, "build", "dist", "build", "bin");
const VERSION = fs.readFileSync(path.join(SOURCE_DIR, "CMakeLists.txt"), "utf8").match(/^project\(quenlix VERSION ([0-9.]+)/m)[1];
const PAGE_ZIP = path.join(DIST_DIR, `quenlix-web-${VERSION}.zip`);

const screen = async (page) => {
    const { width, height, base64 } = await canvasPixels(page, () => document.querySelector("#pc-screen canvas").getContext("2d"));
    return decodeCells(bytesOf(base64), width, height);
};

// Python's http.server on a free port of 127.0.0.1 serving folder; its origin, and stop().
async function staticServer(folder) {
    // setpriv: the server ends with this process, even one killed.
    const server = spawn("setpriv", ["--pdeathsig", "KILL", "python3", "-u", "-m", "http.server", "0",
        "--bind", "127.0.0.1", "--directory", folder],
        { stdio: ["ignore", "pipe", "pipe"] });
    // Its log of requests is left unread but for a start that fails.
    let log = "";
    server.stderr.on("data", (data) => { log = (log + data).slice(-4000); });
    const stop = () => new Promise((resolve) => {
        if (server.exitCode !== null || server.signalCode !== null) return resolve();
        server.once("exit", resolve);
        server.kill();
    });
    const port = await new Promise((resolve, reject) => {
        server.once("error", reject);
        server.once("exit", (code) => reject(new Error(`http.server ended (status ${code}) before serving:\n${log}`)));
        readline.createInterface({ input: server.stdout }).on("line", (line) => {
            const match = line.match(/^Serving HTTP on 127\.0\.0\.1 port (\d+)/);
            if (match) resolve(Number(match[1]));
        });
    }).catch(async (error) => {
        await stop();
        throw error;
    });
    return { origin: `http://127.0.0.1:${port}`, stop };
}

test(`${path.basename(PAGE_ZIP)} served as it unpacks runs QUENCHIP.COM to its first report`, async () => {
    assert.ok(fs.existsSync(PAGE_ZIP), `${PAGE_ZIP} is missing: bash scripts/release.sh makes it`);
    const scratch = fs.mkdtempSync(path.join(os.tmpdir(), "quenlix-page-zip-"));
    let server = null;
    let browser = null;
    try {
        execFileSync("unzip", ["-q", PAGE_ZIP, "-d", scratch]);
        assert.deepEqual(fs.readdirSync(scratch), [`quenlix-web-${VERSION}`], "the zip's one folder");
        server = await staticServer(path.join(scratch, `quenlix-web-${VERSION}`));
        browser = await openBrowser({ origin: server.origin });
        const { page, served } = browser;
        await page.goto(`${server.origin}/`);
        await waitInPage(page, "the title screen", () => window.quenlix.views.pc?.info()?.polls > 0);
        await waitForScreen(page, "the title screen", screen, (cells) => titleMismatches(cells, "quenchip"));
        // The screen takes the keyboard only once given the focus.
        await page.focus("#pc-screen");
        await page.keyboard.press("Enter");
        await waitInPage(page, "the first report's key wait", () => window.quenlix.views.pc.info().waits >= 2);

        const segment = bytesOf(await page.evaluate(() => {
            const bytes = window.quenlix.views.pc.emulator.read_memory(0xf0000, 0x10000);
            let text = "";
            for (let i = 0; i < bytes.length; i += 0x8000) text += String.fromCharCode.apply(null, bytes.subarray(i, i + 0x8000));
            return btoa(text);
        }));
        const image = path.join(scratch, "f000.bin");
        fs.writeFileSync(image, Buffer.concat([Buffer.alloc(0xf0000), segment]));
        const [first] = parseListing(execFileSync(path.join(HOST_BIN, "quenchip"), ["--list", "--image", image], { encoding: "latin1" }));
        assert.ok(first, "no message in the emulated PC's segment F000");
        await waitForScreen(page, `the first report (${first.text})`, screen, (cells) => reportMismatches(cells, "quenchip", first, 1));
        checkServed(served);
        assert.ok(served.requests.includes("/v86.wasm"), `the emulator was not loaded: ${served.requests}`);
    } finally {
        await browser?.close();
        await server?.stop();
        fs.rmSync(scratch, { recursive: true, force: true });
    }
});
