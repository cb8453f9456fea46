// Debian's Chromium, headless, driven by puppeteer-core (which never downloads a browser),
// with every request answered from the built page's folder: a request for anything else is
// refused and recorded, and a test that made one fails. Each browser gets a fresh profile
// folder, removed when it closes.
import assert from "node:assert/strict";
import fs from "node:fs";
import http from "node:http";
import { createRequire } from "node:module";
import os from "node:os";
import path from "node:path";

// puppeteer-core as npm ci installed it in the build (QUENLIX_NODE_MODULES), not in the tree.
const NODE_MODULES = process.env.QUENLIX_NODE_MODULES || path.resolve("build/dev/web-test/node_modules");
const puppeteer = createRequire(path.join(NODE_MODULES, "index.js"))("puppeteer-core");

export const CHROMIUM = process.env.QUENLIX_CHROMIUM || "/usr/bin/chromium";
export const FIREFOX = process.env.QUENLIX_FIREFOX || "/usr/bin/firefox-esr";
export const PAGE_DIR = process.env.QUENLIX_WEB_PAGE_DIR || path.resolve("build/dev/web-page/page");
// Where the page is served from: an address on this machine that nothing listens on, since
// every request is answered here.
export const ORIGIN = "http://127.0.0.1:8018";
const TYPES = {
    ".html": "text/html; charset=utf-8", ".js": "text/javascript", ".css": "text/css",
    ".wasm": "application/wasm", ".json": "application/json",
};

// A browser with one page; close() ends the browser and removes its profile, whatever
// happened. requests lists every path asked for, refused the requests outside the folder;
// a test that sets served.refuse(pathname) to true has that file refused (503) on purpose,
// and one whose served.replace(pathname) gives bytes has them served in its place.
// With { server: true } (for the benchmark) the folder is served by an HTTP server on
// 127.0.0.1, so that no request waits on this process, and the browser resolves no other
// host; the page's origin is then served.origin, not ORIGIN. With { origin } the page is
// served there by a server of the caller's, and a request elsewhere or one it fails is refused.
// With { firefox: true }, Debian's Firefox ESR over WebDriver BiDi in place of Chromium.
// served.held maps a path to a promise that its answer waits for (a file the page gets late).
export async function openBrowser({ server = false, origin = null, firefox = false } = {}) {
    const profile = fs.mkdtempSync(path.join(os.tmpdir(), "quenlix-browser-"));
    const args = firefox ? ["--headless"] : ["--headless", "--disable-gpu", "--disable-quic", "--no-first-run",
        "--disable-background-networking", "--disable-component-update", "--disable-sync",
        `--user-data-dir=${profile}`, "--window-size=1024,1400"];
    if (!firefox && process.getuid && process.getuid() === 0) args.push("--no-sandbox"); // root has no sandbox to drop into
    const served = { requests: [], refused: [], errors: [], origin: origin ?? ORIGIN, held: new Map(),
        refuse: () => false, replace: () => null };
    let listener = null;
    let browser;
    try {
        if (server) {
            listener = http.createServer((request, response) => serve(request, response, served));
            await new Promise((resolve) => listener.listen(0, "127.0.0.1", resolve));
            served.origin = `http://127.0.0.1:${listener.address().port}`;
        }
        if (server || origin) args.push("--host-resolver-rules=MAP * ~NOTFOUND, EXCLUDE 127.0.0.1");
        // Over a pipe, the browser ends with this process, even one killed (by ctest's
        // TIMEOUT, say), where over a socket it would stay on with its profile.
        browser = firefox
            ? await puppeteer.launch({ browser: "firefox", executablePath: FIREFOX, args, headless: true, userDataDir: profile })
            : await puppeteer.launch({ executablePath: CHROMIUM, args, headless: true, userDataDir: profile, pipe: true });
    } catch (error) {
        listener?.close();
        fs.rmSync(profile, { recursive: true, force: true });
        throw error;
    }
    const close = async () => {
        try {
            await browser.close();
        } finally {
            listener?.closeAllConnections();
            listener?.close();
            fs.rmSync(profile, { recursive: true, force: true });
        }
    };
    try {
        if (!firefox) {
            await browser.defaultBrowserContext().overridePermissions(served.origin, ["clipboard-read", "clipboard-sanitized-write"]);
        }
        const page = await browser.newPage();
        page.on("pageerror", (error) => served.errors.push(String(error)));
        // What the Content-Security-Policy refuses, the browser says on the console.
        page.on("console", (message) => {
            if (/Content.Security.Policy/i.test(message.text())) served.errors.push(message.text());
        });
        if (origin) {
            page.on("response", (response) => record(response, served));
            page.on("requestfailed", (request) => served.refused.push(`${request.url()} (${request.failure()?.errorText})`));
        } else if (!server) {
            await page.setRequestInterception(true);
            page.on("request", (request) => answer(request, served));
        }
        return { page, browser, served, close };
    } catch (error) {
        await close();
        throw error;
    }
}

// The file of the page's folder that a path names, or null.
function pageFile(pathname) {
    const file = path.join(PAGE_DIR, path.normalize(decodeURIComponent(pathname)).replace(/^\/+/, "") || "index.html");
    return file.startsWith(PAGE_DIR + path.sep) && fs.existsSync(file) && fs.statSync(file).isFile() ? file : null;
}

function serve(request, response, served) {
    const pathname = new URL(request.url, served.origin).pathname;
    const file = pageFile(pathname);
    if (!file) {
        served.refused.push(request.url);
        response.writeHead(404).end();
        return;
    }
    served.requests.push(pathname);
    if (served.refuse(pathname)) {
        response.writeHead(503).end();
        return;
    }
    const body = served.replace(pathname) ?? fs.readFileSync(file);
    response.writeHead(200, { "Content-Type": TYPES[path.extname(file)] || "application/octet-stream", "Content-Length": body.length });
    response.end(body);
}

async function answer(request, served) {
    const url = new URL(request.url());
    await served.held.get(url.pathname);
    if (url.protocol === "blob:" || url.protocol === "data:") return request.continue();
    // The page opened as a file, from its own folder only.
    if (url.protocol === "file:" && url.pathname.startsWith(PAGE_DIR + path.sep)) return request.continue();
    const file = url.origin === ORIGIN ? pageFile(url.pathname) : null;
    if (!file) {
        served.refused.push(request.url());
        return request.respond({ status: 404, contentType: "text/plain", body: "not in the page's folder" });
    }
    served.requests.push(url.pathname);
    if (served.refuse(url.pathname)) return request.respond({ status: 503, contentType: "text/plain", body: "refused on purpose" });
    return request.respond({
        status: 200,
        contentType: TYPES[path.extname(file)] || "application/octet-stream",
        body: served.replace(url.pathname) ?? fs.readFileSync(file),
    });
}

// A response to the page from the caller's server: a path it asked for, or one refused.
function record(response, served) {
    const url = new URL(response.url());
    if (url.protocol === "blob:" || url.protocol === "data:") return;
    // 304: the page asked again for a file its cache holds (libv86.js is fetched, then run).
    if (url.origin === served.origin && (response.ok() || response.status() === 304)) served.requests.push(url.pathname);
    else served.refused.push(`${response.url()} (${response.status()})`);
}

// Polls check() in the page every few milliseconds until it gives a value that is not
// false or null; fails with what, and the last value, after the time-out.
export async function waitInPage(page, what, check, arg, timeoutMs = 30000) {
    try {
        const handle = await page.waitForFunction(check, { polling: 20, timeout: timeoutMs }, arg);
        return await handle.jsonValue();
    } catch (error) {
        throw new Error(`never ${what}: ${error.message}`);
    }
}

// Reads the screen with read(page) until mismatches() of it gives [], or fails with what
// and the last mismatches after the time-out.
export async function waitForScreen(page, what, read, mismatches, timeoutMs = 30000) {
    const deadline = Date.now() + timeoutMs;
    for (;;) {
        const problems = mismatches(await read(page));
        if (problems.length === 0) return;
        if (Date.now() > deadline) assert.fail(`${what}: ${JSON.stringify(problems, null, 1)}`);
        await new Promise((resolve) => setTimeout(resolve, 20));
    }
}

// Ends the process with ctest's skip status, saying why, when the page or the browser is
// not there (QUENLIX_WEB_UNBUILT says why the build left the page out).
export function skipUnlessReady() {
    let why = process.env.QUENLIX_WEB_UNBUILT || "";
    if (!why && !fs.existsSync(path.join(PAGE_DIR, "index.html"))) why = `the page is not built (${PAGE_DIR})`;
    if (!why && !fs.existsSync(CHROMIUM)) why = `${CHROMIUM} is missing (Debian's chromium)`;
    if (!why) return;
    console.log(`SKIPPED: ${why}`);
    process.exit(77);
}

// Bytes of a base64 text.
export const bytesOf = (base64) => Buffer.from(base64, "base64");

// In the page: the pixels of the canvas whose 2D context context() gives there (a page
// function), as { width, height, base64 } (its RGBA bytes).
export async function canvasPixels(page, context) {
    const handle = await page.evaluateHandle(context);
    try {
        return await handle.evaluate((drawn) => {
            const { width, height } = drawn.canvas;
            const data = drawn.getImageData(0, 0, width, height).data;
            let text = "";
            for (let i = 0; i < data.length; i += 0x8000) text += String.fromCharCode.apply(null, data.subarray(i, i + 0x8000));
            return { width, height, base64: btoa(text) };
        });
    } finally {
        await handle.dispose();
    }
}

// Fails, naming them, when the page asked for anything outside its folder or threw.
export function checkServed(served) {
    if (served.refused.length) throw new Error(`requests outside the page's folder: ${served.refused.join(", ")}`);
    if (served.errors.length) throw new Error(`errors in the page: ${served.errors.join("; ")}`);
}

// What a click on the link selector downloads, through the browser's own download (the
// page's Content-Security-Policy lets no script of it read a blob: address): { name, text }.
export async function downloaded(browser, selector, timeoutMs = 10000) {
    const folder = fs.mkdtempSync(path.join(os.tmpdir(), "quenlix-download-"));
    try {
        const session = await browser.page.createCDPSession();
        await session.send("Browser.setDownloadBehavior", { behavior: "allow", downloadPath: folder });
        await browser.page.click(selector);
        const deadline = Date.now() + timeoutMs;
        for (;;) {
            const names = fs.readdirSync(folder).filter((name) => !name.endsWith(".crdownload"));
            if (names.length === 1) return { name: names[0], text: fs.readFileSync(path.join(folder, names[0]), "latin1") };
            if (Date.now() > deadline) assert.fail(`never downloaded from ${selector}: ${fs.readdirSync(folder).join(", ")}`);
            await new Promise((resolve) => setTimeout(resolve, 20));
        }
    } finally {
        fs.rmSync(folder, { recursive: true, force: true });
    }
}
