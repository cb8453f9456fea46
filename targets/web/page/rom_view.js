// The ROM view: a file the user drops or chooses, walked by the programs' WebAssembly build
// (quenchip.js, quenlow.js) on a canvas, with the listing of what the walk finds. Each file
// or program change starts a new run; the run before it is dropped where it waits.
import { packedKey } from "./screen_keys.js";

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
    }

    close() {
        this.closed = true; // its waits never end: the run is left to the garbage collector
    }

    takePicture(heap, pointer, width, height) {
        this.image = new ImageData(new Uint8ClampedArray(heap.buffer, pointer, width * height * 4), width, height);
    }

    // Puts the rows (bit r - 1 for row r) of the picture on the canvas, each run of
    // neighbouring rows at once.
    showRows(rows) {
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
        if (this.frames++ === 0) this.view.firstFrameAt = performance.now();
    }

    key(packed) {
        if (this.closed) return;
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
    constructor() {
        this.canvas = document.getElementById("rom-screen");
        // Drawn through an OffscreenCanvas where there is one: its frames go to the screen
        // without a frame of the page's own, at about half the processor time.
        this.context = this.canvas.transferControlToOffscreen
            ? this.canvas.transferControlToOffscreen().getContext("2d")
            : this.canvas.getContext("2d");
        this.message = document.getElementById("rom-message");
        this.noticeLine = document.getElementById("rom-notice");
        this.status = document.getElementById("rom-status");
        this.listing = document.getElementById("listing");
        this.listingText = document.getElementById("listing-lines");
        this.download = document.getElementById("listing-download");
        this.program = "quenchip";
        this.file = null;
        this.run = null;
        this.lines = [];
        this.modules = {};
        this.firstFrameAt = null;
        this.downloadUrl = null;

        const input = document.getElementById("rom-file");
        input.addEventListener("change", () => input.files.length && this.open(input.files[0]));
        const drop = document.getElementById("rom-drop");
        drop.addEventListener("dragover", (event) => {
            event.preventDefault();
            drop.classList.add("over");
        });
        drop.addEventListener("dragleave", () => drop.classList.remove("over"));
        drop.addEventListener("drop", (event) => {
            event.preventDefault();
            drop.classList.remove("over");
            const file = event.dataTransfer.files[0];
            if (file) this.open(file);
        });
        this.canvas.addEventListener("keydown", (event) => {
            const packed = packedKey(event);
            if (packed === 0) return;
            event.preventDefault();
            this.run?.key(packed);
        });
        this.canvas.addEventListener("mousedown", () => this.canvas.focus());
        document.getElementById("listing-copy").addEventListener("click", () => this.copyListing());
        this.showStatus("no file yet: drop one above, or choose one");
    }

    show(program) {
        this.programModule(program); // fetched and compiled while the user picks a file
        if (program !== this.program) {
            this.program = program;
            if (this.file) this.open(this.file);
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
        this.lines = [];
        this.listingText.textContent = "";
        this.listing.hidden = true;
        this.context.clearRect(0, 0, this.canvas.width, this.canvas.height);
        this.showStatus(`${this.program} on "${file.name}": starting`);
        const program = this.program;
        try {
            const { create, module } = await this.programModule(program);
            if (run.closed) return;
            await create({
                page: run,
                instantiateWasm: (imports, done) => {
                    WebAssembly.instantiate(module, imports).then((instance) => done(instance));
                    return {};
                },
            });
        } catch (error) {
            if (!run.closed) this.say(`${program} could not start: ${error.message}`);
            return;
        }
        if (run.closed) return;
        this.canvas.focus();
        if (this.message.hidden) this.showStatus(`${program} on "${file.name}": running`);
    }

    // The program's ES module and its compiled WebAssembly, fetched once.
    programModule(program) {
        this.modules[program] ??= Promise.all([
            import(`./${program}.js`),
            WebAssembly.compileStreaming(fetch(`${program}.wasm`)),
        ]).then(([script, module]) => ({ create: script.default, module }));
        return this.modules[program];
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
        this.listingText.textContent = this.listingTextOf();
        this.listing.hidden = false;
        this.updateDownload();
    }

    ended(status) {
        if (status === 0) this.showStatus(`${this.program} on "${this.file.name}": ended, exit status 0`);
    }

    listingTextOf() {
        return this.lines.map((line) => `${line}\n`).join("");
    }

    updateDownload() {
        if (this.downloadUrl) URL.revokeObjectURL(this.downloadUrl);
        this.downloadUrl = URL.createObjectURL(new Blob([this.listingTextOf()], { type: "text/plain" }));
        this.download.href = this.downloadUrl;
        this.download.download = `${this.program}-${this.file.name}.txt`;
    }

    async copyListing() {
        const text = this.listingTextOf();
        try {
            await navigator.clipboard.writeText(text);
        } catch {
            const range = document.createRange();
            range.selectNodeContents(this.listingText);
            getSelection().removeAllRanges();
            getSelection().addRange(range);
            document.execCommand("copy");
        }
    }

    showStatus(text) {
        this.status.textContent = text;
    }
}
