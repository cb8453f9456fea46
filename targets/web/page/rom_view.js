// The ROM view: a file the user drops or chooses (or a sample the page carries), walked by
// the programs' WebAssembly build on a canvas, with the listing of what the walk finds.
// Each file or program change starts a new run; the run before it is dropped where it waits.
import { calmMotion, onCalmMotionChange } from "./calm_motion.js";
import { Listing, reportAnnouncement } from "./listing.js";
import { RUN_WHOLE, programModule, startProgram } from "./program_modules.js";
import { LEAVE_KEY, TAP_KEY, browserKeeps, packedKey } from "./screen_keys.js";
import { fitScreen } from "./screen_fit.js";

// With calm motion, the canvas is shown at most this often (3 times a second, and a margin).
const CALM_PERIOD_MS = 350;

// One run of a program over a file: the page's side of the WebAssembly device.
class Run {
    constructor(view, file) {
        this.view = view;
        this.file = file;
        this.keys = [];
        this.keyWaiter = null;
        this.closed = false;
        this.turnDue = null;
        this.wake = null;
        this.image = null;
        this.frames = 0;
        this.pendingRows = 0;
        this.shownAt = -Infinity;
        this.presentTimer = null;
        this.reports = 0;
    }

    close() {
        this.closed = true; // its waits never end: the run is left to the garbage collector
        clearTimeout(this.presentTimer);
    }

    runKind() {
        return RUN_WHOLE;
    }

    takePicture(heap, pointer, width, height) {
        this.image = new ImageData(new Uint8ClampedArray(heap.buffer, pointer, width * height * 4), width, height);
    }

    // Puts the rows (bit r - 1 for row r) of the picture on the canvas, at once or, with
    // calm motion, once CALM_PERIOD_MS have passed since the last time (the picture then
    // shown is the newest, so nothing the program drew is lost).
    showRows(rows) {
        if (this.closed || rows === 0) return;
        this.pendingRows |= rows;
        const now = performance.now();
        const due = this.shownAt + CALM_PERIOD_MS;
        if (!this.view.calm || now >= due) {
            this.present();
        } else if (this.presentTimer === null) {
            this.presentTimer = setTimeout(() => this.present(), due - now);
        }
    }

    // The pending rows on the canvas, each run of neighbouring rows at once.
    present() {
        clearTimeout(this.presentTimer);
        this.presentTimer = null;
        const rows = this.pendingRows;
        this.pendingRows = 0;
        if (this.closed || rows === 0) return;
        const cell = this.image.height / 25;
        for (let row = 0; row < 25;) {
            if (!(rows & (1 << row))) {
                ++row;
                continue;
            }
            let end = row;
            while (end < 25 && rows & (1 << end)) ++end;
            this.view.context.putImageData(this.image, 0, 0, 0, row * cell, this.image.width, (end - row) * cell);
            row = end;
        }
        this.shownAt = performance.now();
        if (this.frames++ === 0) this.view.firstFrameAt = this.shownAt;
    }

    // A key from the visitor; what it makes the program draw is shown at once.
    key(packed) {
        if (this.closed) return;
        this.shownAt = -Infinity;
        if (this.keyWaiter) {
            const waiter = this.keyWaiter;
            this.keyWaiter = null;
            waiter(packed);
        } else {
            this.keys.push(packed);
            this.wake?.();
        }
    }

    takeKey() {
        return this.keys.length ? this.keys.shift() : 0;
    }

    // Resolves once milliseconds have passed since the turn before ended (at once when
    // that is past: no catching up), or when a key comes. A timer, not the browser's
    // frames: a frame asked for costs the browser as much as one shown.
    nextTurn(milliseconds) {
        const now = performance.now();
        this.turnDue = Math.max((this.turnDue ?? now) + milliseconds, now);
        return new Promise((resolve) => {
            const timer = setTimeout(() => this.wake(), this.turnDue - now);
            this.wake = () => {
                clearTimeout(timer);
                this.wake = null;
                if (!this.closed) resolve();
            };
        });
    }

    nextKey() {
        return new Promise((resolve) => { this.keyWaiter = resolve; });
    }

    // A report is up: the walk shows the listing's lines in order, one a report.
    waitingForKey() {
        if (!this.closed) this.view.announceReport(++this.reports);
    }

    fileSize() {
        return this.file.size;
    }

    fileName() {
        return this.file.name;
    }

    // The bytes of the file from offset on, or null when the browser cannot read them.
    async readFile(offset, length) {
        try {
            return new Uint8Array(await this.file.slice(offset, offset + length).arrayBuffer());
        } catch {
            return null;
        }
    }

    // The program's line on a file it cannot use, as the terminal prints it.
    problem(line) {
        if (!this.closed) this.view.say(line);
    }

    // The program's line on what of the file it searches, as the terminal prints it.
    notice(line) {
        if (!this.closed) this.view.notice(line);
    }

    listingLine(line) {
        if (!this.closed) this.view.lines.push(line);
    }

    listingEnd() {
        if (!this.closed) this.view.showListing();
    }

    ended(status) {
        if (!this.closed) this.view.ended(status);
    }

    fail(report) {
        if (!this.closed) this.view.say(`${this.view.program}: ${report}`);
    }
}

export class RomView {
    // program: the one to run first (quenchip or quenlow).
    constructor(program) {
        this.canvas = document.getElementById("rom-screen");
        // Drawn through an OffscreenCanvas where there is one: its frames go to the screen
        // without a frame of the page's own, at about half the processor time.
        this.context = this.canvas.transferControlToOffscreen
            ? this.canvas.transferControlToOffscreen().getContext("2d")
            : this.canvas.getContext("2d");
        this.stage = document.getElementById("rom-stage");
        this.message = document.getElementById("rom-message");
        this.noticeLine = document.getElementById("rom-notice");
        this.status = document.getElementById("rom-status");
        this.report = document.getElementById("rom-report");
        this.listingSection = document.getElementById("listing");
        this.listing = new Listing(this.listingSection.querySelector(".listing"));
        this.program = program;
        this.file = null;
        this.run = null;
        this.lines = [];
        this.firstFrameAt = null;
        this.calm = calmMotion();
        onCalmMotionChange((calm) => {
            this.calm = calm;
            if (!calm) this.run?.present();
        });
        fitScreen(this.canvas, this.canvas.width, this.canvas.height);

        this.canvas.addEventListener("keydown", (event) => {
            if (event.key === LEAVE_KEY && !event.ctrlKey && !event.altKey && !event.metaKey) {
                event.preventDefault();
                document.getElementById("rom-key").focus();
                return;
            }
            if (browserKeeps(event)) return;
            const packed = packedKey(event);
            if (packed === 0) return;
            event.preventDefault();
            this.run?.key(packed);
        });
        this.canvas.addEventListener("click", () => this.run?.key(TAP_KEY));
        document.getElementById("rom-key").addEventListener("click", () => this.run?.key(TAP_KEY));
        document.getElementById("rom-fullscreen").addEventListener("click", () => this.toggleFullscreen());
        for (const button of document.querySelectorAll("#rom-drop .sample")) {
            button.addEventListener("click", () => this.openSample(button.dataset.sample));
        }
        // Fetched after the view's own files: what was chosen there meanwhile is taken up.
        this.compare = import("./compare.js")
            .then((module) => new module.Compare(document.getElementById("compare"), () => this.program));
        this.showStatus("no file yet: drop one above, choose one, or try a sample");
    }

    show(program) {
        programModule(program).catch(() => {}); // fetched and compiled while the user picks a file
        if (program !== this.program) {
            this.program = program;
            if (this.file) this.open(this.file);
            this.compare?.then((panel) => panel.update());
        }
    }

    hide() {}

    // Starts a run of the program over the file (a File or any Blob with a name).
    async open(file) {
        this.run?.close();
        this.file = file;
        const run = new Run(this, file);
        this.run = run;
        this.firstFrameAt = null;
        this.message.hidden = true;
        this.noticeLine.hidden = true;
        this.report.textContent = "";
        this.lines = [];
        this.listingSection.hidden = true;
        this.context.clearRect(0, 0, this.canvas.width, this.canvas.height);
        this.showStatus(`${this.program} on "${file.name}": starting`);
        const program = this.program;
        try {
            await startProgram(program, run);
        } catch (error) {
            if (!run.closed) this.say(`${program} could not start: ${error.message}`);
            return;
        }
        if (!run.closed && this.message.hidden) this.showStatus(`${program} on "${file.name}": running`);
    }

    // Runs the sample the page carries under name, fetched now.
    async openSample(name) {
        this.showStatus(`fetching the sample ${name}`);
        try {
            const response = await fetch(name);
            if (!response.ok) throw new Error(`${response.status} ${response.statusText}`);
            await this.open(new File([await response.blob()], name));
        } catch (error) {
            this.file = { name };
            this.say(`the sample ${name} could not be fetched: ${error.message}`);
        }
    }

    toggleFullscreen() {
        if (document.fullscreenElement) document.exitFullscreen();
        else this.stage.requestFullscreen().then(() => this.canvas.focus(), () => {});
    }

    say(text) {
        this.message.textContent = text;
        this.message.hidden = false;
        this.showStatus(`${this.program} on "${this.file.name}": not run`);
    }

    notice(text) {
        this.noticeLine.textContent = text;
        this.noticeLine.hidden = false;
    }

    // The whole listing, even an empty one, in the panel and its download.
    showListing() {
        const count = this.lines.length;
        this.listing.show(this.lines, `${this.program}-${this.file.name}.txt`,
            `${this.program} on "${this.file.name}": ${count} message${count === 1 ? "" : "s"}`);
        this.listingSection.hidden = false;
    }

    // Says the report number (from 1) that is up, once, for a screen reader.
    announceReport(number) {
        const said = reportAnnouncement(this.lines, number);
        if (said !== null) this.report.textContent = said;
    }

    ended(status) {
        if (status === 0) this.showStatus(`${this.program} on "${this.file.name}": ended, exit status 0`);
    }

    showStatus(text) {
        if (this.status.textContent !== text) this.status.textContent = text;
    }
}
