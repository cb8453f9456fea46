// The real-PC view: the unmodified .COM program booted by our loader from a floppy made
// here, in the v86 emulator on Debian's SeaBIOS and SeaVGABIOS. The emulator runs only
// while the view is shown and the page visible; keys reach it only while its screen has
// the focus.
import { makeFloppy, readInfo, INFO_ADDRESS, INFO_BYTES, STATE_ENDED, STATE_FAULT, STATE_RUNNING } from "./floppy.js";
import { parts } from "./parts.js";

const PROGRAM_FILES = { quenchip: "QUENCHIP.COM", quenlow: "QUENLOW.COM" };
const STATUS_PERIOD_MS = 250;

async function bytesOf(url) {
    const response = await fetch(url);
    if (!response.ok) throw new Error(`${url}: ${response.status} ${response.statusText}`);
    return new Uint8Array(await response.arrayBuffer());
}

function loadScript(url) {
    return new Promise((resolve, reject) => {
        const script = document.createElement("script");
        script.src = url;
        script.onload = resolve;
        script.onerror = () => reject(new Error(`${url} could not be loaded`));
        document.head.append(script);
    });
}

export class PcView {
    constructor() {
        this.screen = document.getElementById("pc-screen");
        this.status = document.getElementById("pc-status");
        this.emulator = null;
        this.ready = false; // the emulator has loaded its parts and can run
        this.program = null;
        this.shown = false;
        this.problem = null;
        this.loader = null; // a promise of loader.bin's bytes
        this.emulatorScript = null; // a promise of libv86.js having run
        this.screen.addEventListener("focus", () => this.emulator?.keyboard_set_status(true));
        this.screen.addEventListener("blur", () => this.emulator?.keyboard_set_status(false));
        this.screen.addEventListener("mousedown", () => this.screen.focus());
        document.getElementById("pc-reboot").addEventListener("click", () => {
            this.emulator?.restart();
            this.screen.focus();
        });
        document.addEventListener("visibilitychange", () => this.runOrPause());
        setInterval(() => this.shown && this.showStatus(), STATUS_PERIOD_MS);
    }

    // Shows the view with the program (quenchip or quenlow), booting it if another ran.
    async show(program) {
        this.shown = true;
        if (program !== this.program || !this.emulator) await this.boot(program);
        this.runOrPause();
        this.screen.focus();
    }

    hide() {
        this.shown = false;
        this.runOrPause();
    }

    async boot(program) {
        this.program = program;
        this.problem = null;
        const old = this.emulator;
        this.emulator = null;
        this.ready = false;
        await old?.destroy();
        try {
            this.loader ??= bytesOf("loader.bin");
            this.emulatorScript ??= window.V86 ? Promise.resolve() : loadScript("libv86.js");
            const [loader, com] = await Promise.all([this.loader, bytesOf(PROGRAM_FILES[program]), this.emulatorScript]);
            const floppy = makeFloppy(loader, com);
            if (program !== this.program) return; // another boot began meanwhile
            const emulator = new window.V86({
                wasm_path: "v86.wasm",
                memory_size: 16 * 1024 * 1024,
                vga_memory_size: 2 * 1024 * 1024,
                screen_container: this.screen,
                bios: { url: "bios.bin" },
                vga_bios: { url: "vgabios-stdvga.bin" },
                fda: { buffer: floppy.buffer },
                autostart: false,
                disable_mouse: true,
                disable_speaker: true,
            });
            this.emulator = emulator;
            document.dispatchEvent(new CustomEvent("pc-emulator", { detail: { emulator } }));
            emulator.add_listener("emulator-ready", () => {
                if (emulator !== this.emulator) return;
                this.ready = true;
                emulator.keyboard_set_status(document.activeElement === this.screen);
                this.runOrPause();
            });
        } catch (error) {
            this.problem = `the PC cannot start: ${error.message}`;
        }
        this.showStatus();
    }

    // The emulator runs flat out, so it runs only while someone can see it.
    runOrPause() {
        const emulator = this.emulator;
        if (!this.ready) return; // emulator-ready comes back here
        const wanted = this.shown && !document.hidden;
        if (wanted && !emulator.is_running()) emulator.run();
        if (!wanted && emulator.is_running()) emulator.stop();
    }

    // The loader's info block, or null before the emulator is ready.
    info() {
        if (!this.ready) return null;
        return readInfo(this.emulator.read_memory(INFO_ADDRESS, INFO_BYTES));
    }

    showStatus() {
        const file = PROGRAM_FILES[this.program] ?? "";
        const machine = `${file} on SeaBIOS ${parts.seabios} and SeaVGABIOS (Debian's ${parts.seabiosPackage}) in v86 ${parts.v86}`;
        this.status.textContent = `${machine}: ${this.problem ?? this.state()}`;
    }

    state() {
        const info = this.info();
        if (!info || !info.started) return "starting";
        if (info.state === STATE_FAULT) return "the loader stopped (see the screen)";
        if (info.state === STATE_ENDED) return `ended, exit status ${info.status}; Reboot runs it again`;
        if (info.state !== STATE_RUNNING) return "loading";
        const paused = this.emulator.is_running() ? "" : " (paused)";
        return (info.waits === 0 ? "title screen, press a key" : `running, report ${info.waits - 1}`) + paused;
    }
}
