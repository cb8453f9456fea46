// The floppy the emulated PC boots: the boot loader (web/boot/README.md), its configuration
// sector and one .COM program, laid out as the loader reads them.
export const SECTOR = 512;
export const FLOPPY_BYTES = 1474560;
export const PROGRAM_SEGMENT = 0x1000;
// The loader's info block: a magic word once it runs, its state, the exit status, counts.
export const INFO_ADDRESS = 0x20000;
export const INFO_BYTES = 0x10;
export const STATE_RUNNING = 2;
export const STATE_ENDED = 3;
export const STATE_FAULT = 4;

// The image's bytes, or an Error that says why the two parts do not make one.
export function makeFloppy(loader, program) {
    if (loader.length < SECTOR || loader.length % SECTOR) throw new Error(`the loader is ${loader.length} bytes, not whole sectors`);
    if (program.length === 0 || program.length > 0x10000 - 0x100) throw new Error(`a program of ${program.length} bytes does not fit in its segment`);
    const image = new Uint8Array(FLOPPY_BYTES);
    image.set(loader, 0);
    const config = new DataView(image.buffer, loader.length, SECTOR);
    "QLXC".split("").forEach((c, i) => config.setUint8(i, c.charCodeAt(0)));
    config.setUint16(4, 0, true); // no flags: A20 and video mode as the BIOS leaves them
    config.setUint16(8, 1, true); // one block, the program
    const programSector = loader.length / SECTOR + 1;
    config.setUint16(16, programSector, true);
    config.setUint16(18, program.length, true);
    config.setUint16(20, PROGRAM_SEGMENT, true);
    config.setUint16(22, 0x100, true);
    image.set(program, programSector * SECTOR);
    return image;
}

// The info block's fields: { started, state, status, polls, waits }.
export function readInfo(bytes) {
    const view = new DataView(bytes.buffer, bytes.byteOffset, bytes.byteLength);
    return {
        started: String.fromCharCode(...bytes.subarray(0, 4)) === "QLXI",
        state: bytes[4],
        status: bytes[5],
        polls: view.getUint32(8, true),
        waits: view.getUint32(12, true),
    };
}
