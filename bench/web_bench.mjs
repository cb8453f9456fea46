// The web page's figures, in Debian's Chromium (headless, the built folder served on
// 127.0.0.1, no other host reached), each beside its target:
//   page weight, gzip -9 of every file the view loads up to its first title frame:
//     the real-PC view (at most 700 KB) and the ROM view alone (at most 60 KB);
//   page load to the first title frame, median of five loads: the real-PC view (at most
//     1 s: from the navigation to the first frame that shows the title's prompt), the ROM
//     view (at most 150 ms: from the navigation to the view being ready, plus from the
//     file's choice to the first title frame);
//   processor time of all the browser's processes while the ROM view's title waits, median
//     of three spans of ten seconds, each in a browser of its own from five seconds after
//     the page's start (at most 5 % of one core), beside the floor: the same page waiting
//     at its first report, asking for no frame;
//   the same for the real-PC view at its title (at most 15 %) and at its first report (at
//     most 5 %);
//   the real-PC view's renderer memory (resident, after a full collection) grown over 40
//     changes of the program, each to a new emulator at its title (at most 20 MB).
// Usage: node bench/web_bench.mjs   (QUENLIX_WEB_PAGE_DIR and QUENLIX_NODE_MODULES set)
import fs from "node:fs";
import path from "node:path";
import zlib from "node:zlib";
import { PAGE_DIR, openBrowser, waitInPage } from "../tests/web/browser.mjs";

const BIOS = process.argv[2] || "/usr/share/seabios/bios.bin";
const RUNS = 5;
const IDLE_SECONDS = 10;
// The browser's own start-up work goes on for seconds after the page's: spans begun one
// second in counted about 1 % of a core more, in the browser process alone.
const SETTLE_SECONDS = 5;
const IDLE_RUNS = 3;
const PROGRAM_CHANGES = 40;
const TICKS_PER_SECOND = 100; // the kernel's clock ticks in /proc/<pid>/stat

const median = (values) => [...values].sort((a, b) => a - b)[Math.floor(values.length / 2)];
const gzipped = (file) => zlib.gzipSync(fs.readFileSync(path.join(PAGE_DIR, file)), { level: 9 }).length;
const verdict = (met) => (met ? "met" : "MISSED");

// In the page, from its start: the time of the first animation frame at which the real-PC
// view's canvas shows the title's prompt (row 5 of 16-pixel rows), in window.firstTitleFrameAt.
function watchPcTitle() {
    const look = () => {
        const canvas = document.querySelector("#pc-screen canvas");
        if (canvas && canvas.width === 640 && canvas.height === 400) {
            const row = canvas.getContext("2d").getImageData(0, 64, 640, 16).data;
            if (row.some((value, i) => i % 4 !== 3 && value !== 0)) {
                window.firstTitleFrameAt = performance.now();
                return;
            }
        }
        requestAnimationFrame(look);
    };
    requestAnimationFrame(look);
}

async function pcView(browser) {
    const { page, served } = browser;
    served.requests.length = 0;
    await page.goto(`${served.origin}/index.html#pc`);
    const at = await waitInPage(page, "the real-PC view's title", () => window.firstTitleFrameAt, undefined, 20000);
    return { ms: at, files: [...new Set(served.requests)] };
}

async function romView(browser) {
    const { page, served } = browser;
    served.requests.length = 0;
    await page.goto(`${served.origin}/index.html#rom`);
    const ready = await waitInPage(page, "the ROM view", () => window.quenlix.views.rom && performance.now());
    // A person takes longer to pick a file than the view takes to fetch its program.
    await page.evaluate(() => import("./program_modules.js").then((modules) => modules.programModule("quenchip")));
    await page.evaluate(() => document.getElementById("rom-file").addEventListener("change",
        (event) => { window.chosenAt = event.timeStamp; }, { once: true }));
    await (await page.$("#rom-file")).uploadFile(BIOS);
    const [chosen, frame] = await waitInPage(page, "the ROM view's title",
        () => window.quenlix.views.rom.firstFrameAt && [window.chosenAt, window.quenlix.views.rom.firstFrameAt]);
    return { ms: ready + (frame - chosen), ready, run: frame - chosen, files: [...new Set(served.requests)] };
}

// Processor seconds used so far by the process pid and all its descendants, in all and
// by Chromium's kind of process (browser, renderer, gpu-process, ...).
function treeSeconds(pid) {
    const parents = new Map();
    const times = new Map();
    for (const entry of fs.readdirSync("/proc")) {
        if (!/^\d+$/.test(entry)) continue;
        try {
            const stat = fs.readFileSync(`/proc/${entry}/stat`, "utf8");
            const fields = stat.slice(stat.lastIndexOf(")") + 2).split(" ");
            parents.set(Number(entry), Number(fields[1]));
            times.set(Number(entry), Number(fields[11]) + Number(fields[12]));
        } catch {
            // gone meanwhile
        }
    }
    const seconds = { all: 0 };
    for (const [child, ticks] of times) {
        for (let p = child; p; p = parents.get(p)) {
            if (p !== pid) continue;
            let kind = "browser";
            try {
                kind = /--type=([a-z-]+)/.exec(fs.readFileSync(`/proc/${child}/cmdline`, "utf8"))?.[1] ?? "browser";
            } catch {
                // gone meanwhile
            }
            seconds[kind] = (seconds[kind] ?? 0) + ticks / TICKS_PER_SECOND;
            seconds.all += ticks / TICKS_PER_SECOND;
            break;
        }
    }
    return seconds;
}

// The processor time of all of Chromium's processes, in % of one core, over IDLE_SECONDS
// from SETTLE_SECONDS after the page waits as ready() leaves it (for frames(), if given,
// counting those it shows): { all, kinds (by kind of process), shown (frames a second) }.
async function shareOver(browser, ready, frames) {
    const { page } = browser;
    await ready(browser);
    await new Promise((resolve) => setTimeout(resolve, SETTLE_SECONDS * 1000));
    const pid = browser.browser.process().pid;
    const framesBefore = frames ? await page.evaluate(frames) : 0;
    const before = treeSeconds(pid);
    const started = process.hrtime.bigint();
    await new Promise((resolve) => setTimeout(resolve, IDLE_SECONDS * 1000));
    const after = treeSeconds(pid);
    const elapsed = Number(process.hrtime.bigint() - started) / 1e9;
    const shown = frames ? ((await page.evaluate(frames)) - framesBefore) / elapsed : 0;
    const share = (kind) => (100 * ((after[kind] ?? 0) - (before[kind] ?? 0))) / elapsed;
    const kinds = Object.keys(after).filter((kind) => kind !== "all" && share(kind) >= 0.05)
        .map((kind) => `${kind} ${share(kind).toFixed(1)} %`);
    return { all: share("all"), kinds, shown };
}

// shareOver in a browser of its own.
async function waitingShare(ready, frames) {
    const browser = await openBrowser({ server: true });
    try {
        return await shareOver(browser, ready, frames);
    } finally {
        await browser.close();
    }
}

// The ROM view at its title, or (atReport) at its first report.
const romWaiting = (atReport) => async (browser) => {
    const { page } = browser;
    await romView(browser);
    if (!atReport) return;
    await page.focus("#rom-screen");
    await page.keyboard.press("Enter");
    await waitInPage(page, "the first report's key wait", () => window.quenlix.views.rom.run.keyWaiter !== null);
};
const romFrames = () => window.quenlix.views.rom.run.frames;

// The real-PC view at its title, or (atReport) paused at its first report.
const pcWaiting = (atReport) => async (browser) => {
    const { page, served } = browser;
    await page.goto(`${served.origin}/index.html#pc`);
    await waitInPage(page, "the real-PC view's title", () => window.quenlix.views.pc?.info()?.polls > 0, undefined, 20000);
    if (!atReport) return;
    await page.click("#pc-key");
    await waitInPage(page, "the real-PC view's first report", () => {
        const view = window.quenlix.views.pc;
        return view.info().waits >= 2 && view.phase(view.info()) === "waiting";
    });
};

// Resident memory of Chromium's renderer processes, in MB.
function rendererMegabytes(pid) {
    let kilobytes = 0;
    for (const entry of fs.readdirSync("/proc")) {
        if (!/^\d+$/.test(entry)) continue;
        try {
            if (!fs.readFileSync(`/proc/${entry}/cmdline`, "utf8").includes("--type=renderer")) continue;
            const stat = fs.readFileSync(`/proc/${entry}/stat`, "utf8");
            if (Number(stat.slice(stat.lastIndexOf(")") + 2).split(" ")[1]) !== pid && !isDescendant(Number(entry), pid)) continue;
            kilobytes += Number(/VmRSS:\s+(\d+)/.exec(fs.readFileSync(`/proc/${entry}/status`, "utf8"))[1]);
        } catch {
            // gone meanwhile
        }
    }
    return kilobytes / 1024;
}

function isDescendant(child, pid) {
    for (let p = child; p > 1;) {
        const stat = fs.readFileSync(`/proc/${p}/stat`, "utf8");
        p = Number(stat.slice(stat.lastIndexOf(")") + 2).split(" ")[1]);
        if (p === pid) return true;
    }
    return false;
}

// The real-PC view's renderer memory after a full collection, at its first title and
// after each group of program changes (each waited for until the new emulator shows the
// title): [{ changes, megabytes }].
async function pcMemoryGrowth(changes) {
    const browser = await openBrowser({ server: true });
    try {
        const { page, served } = browser;
        const session = await page.createCDPSession();
        const pid = browser.browser.process().pid;
        const measure = async () => {
            await session.send("HeapProfiler.collectGarbage");
            await new Promise((resolve) => setTimeout(resolve, 500));
            await session.send("HeapProfiler.collectGarbage");
            return rendererMegabytes(pid);
        };
        await page.goto(`${served.origin}/index.html#pc`);
        await waitInPage(page, "the real-PC view's title", () => window.quenlix.views.pc?.info()?.polls > 0, undefined, 20000);
        const points = [{ changes: 0, megabytes: await measure() }];
        for (let change = 1; change <= changes; ++change) {
            const program = change % 2 ? "quenlow" : "quenchip";
            await page.select("#program", program);
            await waitInPage(page, `program change ${change}`, (name) => {
                const view = window.quenlix.views.pc;
                return view.running?.program === name && !view.starting && view.info()?.polls > 0;
            }, program, 20000);
            if (change % 10 === 0) points.push({ changes: change, megabytes: await measure() });
        }
        return points;
    } finally {
        await browser.close();
    }
}

async function main() {
    const pc = [];
    const rom = [];
    for (let run = 0; run < RUNS; ++run) {
        const browser = await openBrowser({ server: true });
        try {
            await browser.page.evaluateOnNewDocument(watchPcTitle);
            pc.push(await pcView(browser));
        } finally {
            await browser.close();
        }
        const other = await openBrowser({ server: true });
        try {
            rom.push(await romView(other));
        } finally {
            await other.close();
        }
    }
    const weight = (files) => files.reduce((sum, file) => sum + gzipped(file.replace(/^\//, "")), 0);
    const pcWeight = weight(pc[0].files);
    const romWeight = weight(rom[0].files);
    for (const file of fs.readdirSync(PAGE_DIR).sort())
        console.log(`page file ${file.padEnd(20)} ${String(fs.statSync(path.join(PAGE_DIR, file)).size).padStart(8)} bytes, ${String(gzipped(file)).padStart(7)} gzipped`);
    console.log(`files of the real-PC view: ${pc[0].files.join(" ")}`);
    console.log(`files of the ROM view: ${rom[0].files.join(" ")}`);
    console.log(`target: page weight, real-PC view, gzip, at most 700 KB: ${verdict(pcWeight <= 700 * 1024)} (${(pcWeight / 1024).toFixed(1)} KB)`);
    console.log(`target: page weight, ROM view alone, gzip, at most 60 KB: ${verdict(romWeight <= 60 * 1024)} (${(romWeight / 1024).toFixed(1)} KB)`);
    const pcMs = median(pc.map((r) => r.ms));
    const romMs = median(rom.map((r) => r.ms));
    console.log(`target: page load to the first title frame, real-PC view, at most 1 s: ${verdict(pcMs <= 1000)} (median ${pcMs.toFixed(0)} ms of ${pc.map((r) => r.ms.toFixed(0)).join(", ")})`);
    console.log(`target: page load to the first title frame, ROM view, at most 150 ms: ${verdict(romMs <= 150)} (median ${romMs.toFixed(0)} ms: view ready ${median(rom.map((r) => r.ready)).toFixed(0)} ms, file to title ${median(rom.map((r) => r.run)).toFixed(0)} ms)`);

    const waits = [];
    for (let run = 0; run < IDLE_RUNS; ++run) waits.push(await waitingShare(romWaiting(false), romFrames));
    const middle = [...waits].sort((a, b) => a.all - b.all)[Math.floor(IDLE_RUNS / 2)];
    const floor = await waitingShare(romWaiting(true), romFrames);
    console.log(`target: processor time while the ROM view's title waits, at most 5 % of one core: ${verdict(middle.all <= 5)} ` +
        `(median ${middle.all.toFixed(1)} % of ${waits.map((w) => w.all.toFixed(1)).join(", ")}, each over ${IDLE_SECONDS} s from ${SETTLE_SECONDS} s after the start, ` +
        `all of Chromium's processes: ${middle.kinds.join(", ")}; ${middle.shown.toFixed(1)} frames shown a second; ` +
        `floor, the page waiting at a report: ${floor.all.toFixed(1)} %)`);

    const pcTitles = [];
    for (let run = 0; run < IDLE_RUNS; ++run) pcTitles.push(await waitingShare(pcWaiting(false)));
    const pcTitle = [...pcTitles].sort((a, b) => a.all - b.all)[Math.floor(IDLE_RUNS / 2)];
    console.log(`target: processor time at the real-PC view's title, at most 15 % of one core: ${verdict(pcTitle.all <= 15)} ` +
        `(median ${pcTitle.all.toFixed(1)} % of ${pcTitles.map((w) => w.all.toFixed(1)).join(", ")}, over ${IDLE_SECONDS} s from ${SETTLE_SECONDS} s after the title, ` +
        `all of Chromium's processes: ${pcTitle.kinds.join(", ")})`);
    const pcReport = await waitingShare(pcWaiting(true));
    console.log(`target: processor time at the real-PC view's first report, at most 5 % of one core: ${verdict(pcReport.all <= 5)} ` +
        `(${pcReport.all.toFixed(1)} %: ${pcReport.kinds.join(", ")})`);
    const points = await pcMemoryGrowth(PROGRAM_CHANGES);
    const growth = points.at(-1).megabytes - points[0].megabytes;
    console.log(`target: real-PC view's renderer memory growth over ${PROGRAM_CHANGES} program changes, at most 20 MB: ${verdict(growth <= 20)} ` +
        `(${growth.toFixed(1)} MB; resident after a full collection: ${points.map((p) => `${p.megabytes.toFixed(0)} MB at ${p.changes}`).join(", ")})`);
}

await main();
