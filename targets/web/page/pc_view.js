// The real-PC view: the unmodified .COM program booted by our loader from a floppy made
// here, in the v86 emulator on a firmware from Debian (SeaBIOS or the Bochs BIOS, with
// SeaVGABIOS). One emulator at a time: a new one (another program or firmware) is built
// beside the running one, which stays until the new one is ready. The PC runs only as much
// as its screen needs: a pass of the title a frame, nothing at a key wait, nothing hidden.
// Its screen is drawn here into our own canvas, fitted to the page; keys reach it only
// while that screen has the focus, and the browser keeps its own.
import { calmMotion } from "./calm_motion.js";
import { makeFloppy, readInfo, INFO_ADDRESS, INFO_BYTES, STATE_ENDED, STATE_FAULT, STATE_RUNNING } from "./floppy.js";
// The loader's key-wait records: the return field is not 0 once the wait returned.
import { INFO_FONT8, MAX_RECORDS, RECORD_BYTES, RECORDS, REC_RETURNED } from "./layout.js";
import { parts } from "./parts.js";
import { fitScreen } from "./screen_fit.js";

const PROGRAM_FILES = { quenchip: "QUENCHIP.COM", quenlow: "QUENLOW.COM" };
const VGA_BIOS = { file: "vgabios-stdvga.bin", name: "SeaVGABIOS", package: parts.seabiosPackage };
// The firmware offered: those that show the programs' title in v86 (others map no VGA BIOS).
export const FIRMWARE = {
    seabios: { file: "bios.bin", name: `SeaBIOS ${parts.seabios}`, package: parts.seabiosPackage },
    bochs: { file: "BIOS-bochs-legacy", name: `the Bochs BIOS ${parts.bochsbios}`, package: parts.bochsbiosPackage },
};
const STATUS_PERIOD_MS = 250;
// v86 has all its parts in memory when it is built; it is ready within a second.
const READY_TIMEOUT_MS = 15000;
// From the emulator's start to the title's first key poll, running flat out (the Bochs BIOS
// takes about 4 s).
const TITLE_TIMEOUT_MS = 30000;
// At the title the PC runs until its next key poll (one pass) or this long, once every
// TITLE_FRAMES frames: the title's colours still change 30 times a second.
const SLICE_MS = 4;
const TITLE_FRAMES = 2;
// With calm motion the screen is shown anew at most this often: under 3 changes a second.
const CALM_PERIOD_MS = 400;
// A key sent is taken by the PC's keyboard interrupt within this long of running.
const KEY_SETTLE_MS = 50;
const WIDTH = 640;
const HEIGHT = 400;
const BIOS_KEY_HEAD = 0x41a; // the BIOS keyboard buffer's head and tail: equal when empty
const VIDEO_MODE = 0x449;
// The sixteen colours as a VGA's default palette shows them.
const PALETTE = [0x000000, 0x0000aa, 0x00aa00, 0x00aaaa, 0xaa0000, 0xaa00aa, 0xaa5500, 0xaaaaaa,
    0x555555, 0x5555ff, 0x55ff55, 0x55ffff, 0xff5555, 0xff55ff, 0xffff55, 0xffffff];

// PC set-1 scan codes by the key's place on the keyboard (KeyboardEvent.code); [0xE0, n]
// for the extended keys.
const SCAN_CODES = {
    Digit1: 0x02, Digit2: 0x03, Digit3: 0x04, Digit4: 0x05, Digit5: 0x06, Digit6: 0x07, Digit7: 0x08,
    Digit8: 0x09, Digit9: 0x0a, Digit0: 0x0b, Minus: 0x0c, Equal: 0x0d, Backspace: 0x0e,
    KeyQ: 0x10, KeyW: 0x11, KeyE: 0x12, KeyR: 0x13, KeyT: 0x14, KeyY: 0x15, KeyU: 0x16, KeyI: 0x17, KeyO: 0x18,
    KeyP: 0x19, BracketLeft: 0x1a, BracketRight: 0x1b, Enter: 0x1c, ControlLeft: 0x1d,
    KeyA: 0x1e, KeyS: 0x1f, KeyD: 0x20, KeyF: 0x21, KeyG: 0x22, KeyH: 0x23, KeyJ: 0x24, KeyK: 0x25, KeyL: 0x26,
    Semicolon: 0x27, Quote: 0x28, Backquote: 0x29, ShiftLeft: 0x2a, Backslash: 0x2b,
    KeyZ: 0x2c, KeyX: 0x2d, KeyC: 0x2e, KeyV: 0x2f, KeyB: 0x30, KeyN: 0x31, KeyM: 0x32, Comma: 0x33,
    Period: 0x34, Slash: 0x35, ShiftRight: 0x36, NumpadMultiply: 0x37, AltLeft: 0x38, Space: 0x39,
    CapsLock: 0x3a, F1: 0x3b, F2: 0x3c, F3: 0x3d, F4: 0x3e, F7: 0x41, F8: 0x42, F9: 0x43, F10: 0x44,
    NumLock: 0x45, ScrollLock: 0x46, Numpad7: 0x47, Numpad8: 0x48, Numpad9: 0x49, NumpadSubtract: 0x4a,
    Numpad4: 0x4b, Numpad5: 0x4c, Numpad6: 0x4d, NumpadAdd: 0x4e, Numpad1: 0x4f, Numpad2: 0x50,
    Numpad3: 0x51, Numpad0: 0x52, NumpadDecimal: 0x53, IntlBackslash: 0x56,
    NumpadEnter: [0xe0, 0x1c], ControlRight: [0xe0, 0x1d], NumpadDivide: [0xe0, 0x35], AltRight: [0xe0, 0x38],
    Home: [0xe0, 0x47], ArrowUp: [0xe0, 0x48], PageUp: [0xe0, 0x49], ArrowLeft: [0xe0, 0x4b],
    ArrowRight: [0xe0, 0x4d], End: [0xe0, 0x4f], ArrowDown: [0xe0, 0x50], PageDown: [0xe0, 0x51],
    Insert: [0xe0, 0x52], Delete: [0xe0, 0x53],
};
const MODIFIERS = new Set(["ShiftLeft", "ShiftRight", "ControlLeft", "ControlRight", "AltLeft", "AltRight", "CapsLock", "NumLock", "ScrollLock"]);
const SPACE = [0x39, 0xb9];

// The browser's own keys, never sent to the PC: focus moves, reload, caret browsing,
// fullscreen, developer tools, and with Ctrl the address bar, find, print and zoom; Alt
// with an arrow goes back or forward.
function browserKey(event) {
    if (["Tab", "F5", "F6", "F11", "F12"].includes(event.code)) return true;
    if ((event.ctrlKey || event.metaKey) && ["KeyL", "KeyF", "KeyP", "Equal", "Minus", "Digit0", "NumpadAdd", "NumpadSubtract"].includes(event.code)) return true;
    return event.altKey && ["ArrowLeft", "ArrowRight"].includes(event.code);
}

// A part fetched with its progress (progress(loaded, total), total 0 when unknown), or an
// Error that names it.
async function fetchPart(file, progress) {
    let response;
    try {
        response = await fetch(file);
    } catch {
        throw new Error(`${file} could not be fetched (no answer)`);
    }
    if (!response.ok) throw new Error(`${file} could not be fetched (${response.status} ${response.statusText})`.replace(" )", ")"));
    // A compressed answer's length is not that of the bytes read.
    const total = response.headers.get("Content-Encoding") ? 0 : Number(response.headers.get("Content-Length")) || 0;
    const reader = response.body.getReader();
    const chunks = [];
    let loaded = 0;
    progress(0, total);
    for (;;) {
        let chunk;
        try {
            chunk = await reader.read();
        } catch {
            throw new Error(`${file} was cut off after ${loaded} bytes`);
        }
        if (chunk.done) break;
        chunks.push(chunk.value);
        loaded += chunk.value.length;
        progress(loaded, total);
    }
    const bytes = new Uint8Array(loaded);
    let at = 0;
    for (const chunk of chunks) {
        bytes.set(chunk, at);
        at += chunk.length;
    }
    return bytes;
}

// Runs a script of the page's folder (already fetched, so from the browser's cache).
function runScript(file) {
    return new Promise((resolve, reject) => {
        const script = document.createElement("script");
        script.src = file;
        script.onload = resolve;
        script.onerror = () => {
            script.remove();
            reject(new Error(`${file} could not be run`));
        };
        document.head.append(script);
    });
}

const percent = (loaded, total) => (total ? `${Math.floor((100 * loaded) / total)} %` : `${Math.round(loaded / 1024)} KB`);

export class PcView {
    constructor() {
        this.screen = document.getElementById("pc-screen");
        this.canvas = this.screen.querySelector("canvas");
        this.context = this.canvas.getContext("2d", { alpha: false });
        this.context.imageSmoothingEnabled = false;
        this.status = document.getElementById("pc-status");
        this.firmwareChooser = document.getElementById("pc-firmware");
        this.firmwareText = document.getElementById("pc-firmware-text");
        this.retryButton = document.getElementById("pc-retry");
        this.emulator = null; // the running emulator, once ready
        this.running = null; // { program, firmware } of this.emulator
        this.starting = null; // the boot under way: { program, firmware, files, emulator }
        this.program = null; // what the visitor asked for
        this.firmware = this.firmwareChooser.value;
        this.problem = null; // a failed boot's words
        this.shown = false;
        this.cache = new Map(); // file name -> a promise of its bytes; failures are dropped
        this.loaded = new Map(); // file name -> [bytes come, bytes in all (0 when unknown)]
        this.wasmModule = null; // a promise of v86.wasm compiled
        this.scriptRun = null; // a promise of libv86.js having run
        this.keysHeld = new Set();
        this.lastKeyAt = -Infinity;
        this.drawnAt = -Infinity;
        this.drawn = false; // the canvas shows the PC as it is now (nothing ran since)
        this.slicing = false;
        this.titleFrames = 0;
        this.ranAt = 0; // when the running emulator was started, for the title's time-out
        this.titleTimeoutMs = TITLE_TIMEOUT_MS;
        this.frameRequest = 0;
        this.sliceChannel = new MessageChannel();
        this.sliceChannel.port1.onmessage = () => this.checkSlice();
        fitScreen(this.canvas, WIDTH, HEIGHT);
        this.clearScreen();

        this.screen.addEventListener("keydown", (event) => this.keyDown(event));
        this.screen.addEventListener("keyup", (event) => this.keyUp(event));
        this.screen.addEventListener("blur", () => this.releaseKeys());
        this.screen.addEventListener("click", () => {
            this.screen.focus();
            this.pressKey();
        });
        document.getElementById("pc-key").addEventListener("click", () => this.pressKey());
        document.getElementById("pc-fullscreen").addEventListener("click", () => {
            if (document.fullscreenElement) document.exitFullscreen();
            else this.screen.requestFullscreen?.().then(() => this.screen.focus(), () => {});
        });
        document.getElementById("pc-reboot").addEventListener("click", () => this.reboot());
        this.retryButton.addEventListener("click", () => this.want());
        this.firmwareChooser.addEventListener("change", () => {
            this.firmware = this.firmwareChooser.value;
            if (this.shown) this.want();
        });
        document.addEventListener("visibilitychange", () => this.runOrPause());
        setInterval(() => this.shown && this.showStatus(), STATUS_PERIOD_MS);
    }

    // Shows the view with the program (quenchip or quenlow), booting it if another runs.
    show(program) {
        this.shown = true;
        this.program = program;
        this.want();
        this.runOrPause();
    }

    hide() {
        this.shown = false;
        this.runOrPause();
    }

    // Boots what the visitor asks for unless it runs or is starting already.
    want() {
        const { program, firmware } = this;
        if (this.starting?.program === program && this.starting?.firmware === firmware) return;
        if (this.running?.program === program && this.running?.firmware === firmware) {
            this.abandonStart(); // asked for again while another started: the running one stays
            this.problem = null;
            this.retryButton.hidden = true;
            this.showStatus();
            return;
        }
        this.boot(program, firmware);
    }

    abandonStart() {
        const start = this.starting;
        this.starting = null;
        if (start?.emulator) this.dispose(start.emulator);
    }

    // A part's bytes, fetched once; a failed fetch is asked for again next time.
    part(file, start) {
        start.files.add(file);
        let bytes = this.cache.get(file);
        if (!bytes) {
            this.loaded.set(file, [0, 0]);
            bytes = fetchPart(file, (loaded, total) => this.loaded.set(file, [loaded, total]));
            this.cache.set(file, bytes);
            bytes.catch(() => this.cache.get(file) === bytes && this.cache.delete(file));
        }
        return bytes;
    }

    emulatorCode(start) {
        if (!this.scriptRun) {
            this.scriptRun = window.V86 ? Promise.resolve() : this.part("libv86.js", start).then(() => runScript("libv86.js"));
            this.scriptRun.catch(() => { this.scriptRun = null; });
        }
        if (!this.wasmModule) {
            this.wasmModule = this.part("v86.wasm", start).then((bytes) => WebAssembly.compile(bytes).catch(() => {
                throw new Error("v86.wasm is not WebAssembly this browser can run");
            }));
            this.wasmModule.catch(() => { this.wasmModule = null; });
        }
        // Fetched for an earlier start, perhaps still coming.
        for (const file of ["libv86.js", "v86.wasm"]) if (this.loaded.has(file)) start.files.add(file);
        return Promise.all([this.scriptRun, this.wasmModule]).then(([, module]) => module);
    }

    async boot(program, firmware) {
        this.abandonStart();
        const start = { program, firmware, files: new Set(), emulator: null };
        this.starting = start;
        this.problem = null;
        this.retryButton.hidden = true;
        this.showStatus();
        try {
            const system = FIRMWARE[firmware];
            const [module, loader, com, bios, vgaBios] = await Promise.all([this.emulatorCode(start),
                this.part("loader.bin", start), this.part(PROGRAM_FILES[program], start),
                this.part(system.file, start), this.part(VGA_BIOS.file, start)]);
            if (this.starting !== start) return;
            const floppy = makeFloppy(loader, com);
            // v86 draws its screen into a container of its own, kept out of the page.
            const container = document.createElement("div");
            container.append(document.createElement("div"), document.createElement("canvas"));
            const emulator = new window.V86({
                wasm_fn: async (imports) => (await WebAssembly.instantiate(module, imports)).exports,
                memory_size: 16 * 1024 * 1024,
                vga_memory_size: 2 * 1024 * 1024,
                screen_container: container,
                bios: { buffer: bios.slice().buffer },
                vga_bios: { buffer: vgaBios.slice().buffer },
                fda: { buffer: floppy.buffer },
                autostart: false,
                disable_keyboard: true,
                disable_mouse: true,
                disable_speaker: true,
            });
            start.emulator = emulator;
            emulator.ready = new Promise((resolve) => emulator.add_listener("emulator-ready", resolve));
            const timeout = new Promise((resolve) => setTimeout(resolve, READY_TIMEOUT_MS, "late"));
            if ((await Promise.race([emulator.ready, timeout])) === "late") throw new Error(`v86 did not start within ${READY_TIMEOUT_MS / 1000} s`);
            if (this.starting !== start) return;
            // v86 repaints its own canvas at every frame: here it is painted only when shown.
            emulator.screen_adapter.pause();
            this.starting = null;
            const old = this.emulator;
            this.emulator = emulator;
            this.emulatorCanvas = container.querySelector("canvas");
            this.running = { program, firmware };
            this.ranAt = 0;
            this.lastKeyAt = -Infinity;
            this.drawn = false;
            if (old) this.dispose(old);
            document.dispatchEvent(new CustomEvent("pc-emulator", { detail: { emulator } }));
            this.runOrPause();
        } catch (error) {
            if (this.starting !== start) return;
            this.starting = null;
            if (start.emulator) this.dispose(start.emulator);
            this.problem = `${FIRMWARE[firmware].name.replace(/^the /, "The ")} with ${PROGRAM_FILES[program]} cannot start: ${error.message}`;
            this.retryButton.hidden = false;
        }
        this.showStatus();
    }

    // Frees what an emulator holds (its worker, its memory, its frame callback) once it
    // can be: v86 cannot be destroyed before it is ready.
    dispose(emulator) {
        emulator.ready.then(async () => {
            try {
                await emulator.destroy();
            } catch {
                // an emulator that never ran has nothing more to free
            }
        });
    }

    reboot() {
        if (!this.emulator) return this.want();
        this.emulator.restart();
        // The memory outlives a restart: the last run's info block would say it ended.
        this.emulator.write_memory(new Uint8Array(INFO_BYTES), INFO_ADDRESS);
        this.ranAt = 0;
        this.lastKeyAt = -Infinity;
        this.drawn = false;
        this.runOrPause();
    }

    // The emulator runs only while someone can see it; the frame loop paces it then.
    runOrPause() {
        const visible = this.shown && !document.hidden;
        if (visible && !this.frameRequest) this.frameRequest = requestAnimationFrame((now) => this.frame(now));
        if (!visible) {
            cancelAnimationFrame(this.frameRequest);
            this.frameRequest = 0;
            this.slicing = false;
            this.halt();
        } else if (this.emulator) {
            this.frame(performance.now(), false);
        }
    }

    go() {
        const emulator = this.emulator;
        if (!emulator) return;
        this.ranAt ||= performance.now();
        this.drawn = false;
        // v86's run() also cancels a stop still pending from its last tick.
        emulator.run();
    }

    halt() {
        // The bare stop: v86's own adds a listener for its end at every call.
        this.emulator?.v86.stop();
    }

    // Where the PC is: "title" (polling for a key), "waiting" (in a key wait or at its
    // end), or "working" (booting, walking).
    phase(info) {
        if (!info?.started) return "working";
        if (info.state === STATE_ENDED || info.state === STATE_FAULT) return "waiting";
        if (info.state !== STATE_RUNNING) return "working";
        const memory = (address, bytes) => this.emulator.read_memory(address, bytes);
        const keys = memory(BIOS_KEY_HEAD, 4);
        if (keys[0] !== keys[2] || keys[1] !== keys[3]) return "working"; // a key to take
        if (info.waits === 0) return info.polls > 0 ? "title" : "working";
        if (info.waits > MAX_RECORDS) return "working";
        const returned = memory(INFO_ADDRESS + RECORDS + (info.waits - 1) * RECORD_BYTES + REC_RETURNED, 8);
        return returned.every((byte) => byte === 0) ? "waiting" : "working";
    }

    frame(now, again = true) {
        if (again) this.frameRequest = requestAnimationFrame((next) => this.frame(next));
        const emulator = this.emulator;
        if (!emulator) return;
        const info = this.info();
        const phase = performance.now() - this.lastKeyAt < KEY_SETTLE_MS ? "working" : this.phase(info);
        if (phase === "waiting") {
            this.slicing = false;
            this.halt();
        } else if (phase === "title") {
            this.titleFrames = (this.titleFrames + 1) % TITLE_FRAMES;
            if (again && !this.slicing && this.titleFrames === 0) this.slice(info.polls);
            else if (again && !this.slicing) return; // nothing ran, nothing to show
        } else {
            this.slicing = false;
            this.go();
        }
        if (again) this.paint(now, phase);
    }

    // Runs the PC until its next key poll (a pass of the title) or SLICE_MS, checking
    // between v86's ticks.
    slice(polls) {
        this.slicing = { polls, until: performance.now() + SLICE_MS };
        this.go();
        this.sliceChannel.port2.postMessage(0);
    }

    checkSlice() {
        const slice = this.slicing;
        if (!slice || !this.emulator) return;
        if (this.info().polls === slice.polls && performance.now() < slice.until) {
            this.sliceChannel.port2.postMessage(0);
            return;
        }
        this.slicing = false;
        this.halt();
    }

    // Shows the PC's screen in our canvas: at every frame while it changes, once while it
    // rests, and with calm motion at most every CALM_PERIOD_MS.
    paint(now, phase) {
        if (this.drawn && phase === "waiting") return;
        if (calmMotion() && now - this.drawnAt < CALM_PERIOD_MS) return;
        this.drawnAt = now;
        this.drawn = phase === "waiting";
        const emulator = this.emulator;
        const mode = emulator.read_memory(VIDEO_MODE, 1)[0] & 0x7f;
        if (mode <= 3 || mode === 7) this.paintText();
        else {
            emulator.v86.cpu.devices.vga.screen_fill_buffer();
            this.context.drawImage(this.emulatorCanvas, 0, 0, WIDTH, HEIGHT);
        }
    }

    // Text mode from the PC's text memory, 80 x 25 cells of the video BIOS's 8 x 8 font
    // shown double-scanned, so that it fills the same frame as the graphics mode.
    paintText() {
        const emulator = this.emulator;
        const pointer = emulator.read_memory(INFO_ADDRESS + INFO_FONT8, 4); // a view into the PC's memory
        const fontAddress = (pointer[2] | pointer[3] << 8) * 16 + (pointer[0] | pointer[1] << 8);
        const font = emulator.read_memory(fontAddress, 128 * 8);
        // The text is in v86's video memory, not in the PC's memory array.
        const vga = emulator.v86.cpu.devices.vga;
        const first = vga.start_address << 1;
        const cells = vga.vga_memory.subarray(first, first + 80 * 25 * 2);
        const image = this.context.createImageData(WIDTH, HEIGHT);
        const pixels = new Uint32Array(image.data.buffer);
        const rgba = PALETTE.map((c) => 0xff000000 | (c & 0xff) << 16 | (c & 0xff00) | (c >> 16));
        for (let cell = 0; cell < 80 * 25; ++cell) {
            const code = cells[cell * 2];
            const attribute = cells[cell * 2 + 1];
            const ink = rgba[attribute & 15];
            const paper = rgba[attribute >> 4];
            const x0 = (cell % 80) * 8;
            const y0 = Math.floor(cell / 80) * 16;
            for (let line = 0; line < 16; ++line) {
                const bits = code < 128 ? font[code * 8 + (line >> 1)] : 0;
                const at = (y0 + line) * WIDTH + x0;
                for (let x = 0; x < 8; ++x) pixels[at + x] = bits & (0x80 >> x) ? ink : paper;
            }
        }
        this.context.putImageData(image, 0, 0);
    }

    clearScreen() {
        this.context.fillStyle = "#000";
        this.context.fillRect(0, 0, WIDTH, HEIGHT);
    }

    send(codes, counts) {
        const emulator = this.emulator;
        if (!emulator || !this.shown) return;
        emulator.keyboard_send_scancodes(codes);
        if (counts) this.lastKeyAt = performance.now();
        this.slicing = false;
        this.go();
    }

    // A key for the program from a tap or the visible button: a space, pressed and released.
    pressKey() {
        this.send(SPACE, true);
    }

    keyDown(event) {
        if (event.code === "Escape") {
            this.screen.blur();
            event.preventDefault();
            return;
        }
        if (browserKey(event)) return;
        const code = SCAN_CODES[event.code];
        if (code === undefined) return;
        event.preventDefault();
        this.keysHeld.add(event.code);
        this.send([code].flat(), !MODIFIERS.has(event.code));
    }

    keyUp(event) {
        if (!this.keysHeld.delete(event.code)) return;
        event.preventDefault();
        const code = [SCAN_CODES[event.code]].flat();
        code[code.length - 1] |= 0x80;
        this.send(code, false);
    }

    // Keys still down as the screen loses the focus are released, so none sticks.
    releaseKeys() {
        for (const code of [...this.keysHeld]) this.keyUp({ code, preventDefault() {} });
    }

    // The loader's info block, or null before the emulator is ready.
    info() {
        if (!this.emulator) return null;
        return readInfo(this.emulator.read_memory(INFO_ADDRESS, INFO_BYTES));
    }

    // The machine the status line and the page's text name: the one running, else the one
    // starting.
    machine() {
        const { program, firmware } = this.running ?? this.starting ?? { program: this.program, firmware: this.firmware };
        const system = FIRMWARE[firmware];
        return { file: PROGRAM_FILES[program] ?? "", firmware: `${system.name} (Debian's ${system.package}) and ${VGA_BIOS.name} (Debian's ${VGA_BIOS.package})` };
    }

    showStatus() {
        const { file, firmware } = this.machine();
        let text = `${file} on ${firmware} in v86 ${parts.v86}: ${this.problem ?? this.state()}`;
        if (this.starting && !this.problem) {
            const { program, firmware: next, files } = this.starting;
            const loading = [...files].map((name) => `${name} ${percent(...this.loaded.get(name))}`).join(", ");
            text = this.running ? `${text}; starting ${PROGRAM_FILES[program]} on ${FIRMWARE[next].name}: ${loading}`
                : `${file} on ${firmware} in v86 ${parts.v86}: starting: ${loading}`;
        }
        if (this.status.textContent !== text) this.status.textContent = text;
        const named = FIRMWARE[(this.running ?? this).firmware].name;
        if (this.firmwareText && this.firmwareText.textContent !== named) this.firmwareText.textContent = named;
    }

    state() {
        const info = this.info();
        if (!this.emulator) return this.starting ? "starting" : "not started";
        if (!info || !info.started || info.state !== STATE_RUNNING || info.polls === 0) {
            if (info?.state === STATE_FAULT) return "the loader stopped (see the screen)";
            if (info?.state === STATE_ENDED) return `ended, exit status ${info.status}; Reboot runs it again`;
            if (this.ranAt && performance.now() - this.ranAt > this.titleTimeoutMs && !(info?.polls > 0))
                return `${FIRMWARE[this.running.firmware].name} did not bring the program to its title screen within ${this.titleTimeoutMs / 1000} s`;
            if (info?.state === STATE_RUNNING) return "running";
            return "starting";
        }
        const paused = this.shown && !document.hidden ? "" : " (paused)";
        return (info.waits === 0 ? "title screen, press a key" : `running, report ${info.waits - 1}`) + paused;
    }
}
