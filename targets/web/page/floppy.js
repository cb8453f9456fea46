// The floppy the emulated PC boots: the boot loader (targets/web/boot/README.md), its
// configuration sector and one .COM program, laid out as the loader reads them (layout.js).
import * as layout from "./layout.js";

export const { INFO_BYTES, STATE_RUNNING, STATE_ENDED, STATE_FAULT } = layout;
// The loader's info block: a magic word once it runs, its state, the exit status, counts.
export const INFO_ADDRESS = layout.INFO_SEG * 16;

// The image's bytes, or an Error that says why the two parts do not make one.
export function makeFloppy(loader, program) {
    const { SECTOR_BYTES, PROGRAM_OFFSET } = layout;
    if (loader.length < SECTOR_BYTES || loader.length % SECTOR_BYTES) throw new Error(`the loader is ${loader.length} bytes, not whole sectors`);
    if (program.length === 0 || program.length > 0x10000 - PROGRAM_OFFSET) throw new Error(`a program of ${program.length} bytes does not fit in its segment`);
    const image = new Uint8Array(layout.FLOPPY_BYTES);
    image.set(loader, 0);
    const config = new DataView(image.buffer, loader.length, SECTOR_BYTES);
    layout.CONFIG_MAGIC.split("").forEach((c, i) => config.setUint8(layout.CFG_MAGIC + i, c.charCodeAt(0)));
    config.setUint16(layout.CFG_FLAGS, 0, true); // no flags: A20 and video mode as the BIOS leaves them
    config.setUint16(layout.CFG_BLOCKS, 1, true); // one block, the program
    const programSector = loader.length / SECTOR_BYTES + 1;
    const block = layout.CFG_BLOCK_TABLE;
    config.setUint16(block + layout.BLOCK_SECTOR, programSector, true);
    config.setUint16(block + layout.BLOCK_LENGTH, program.length, true);
    config.setUint16(block + layout.BLOCK_SEGMENT, layout.PROGRAM_SEG, true);
    config.setUint16(block + layout.BLOCK_OFFSET, PROGRAM_OFFSET, true);
    image.set(program, programSector * SECTOR_BYTES);
    return image;
}

// The info block's fields: { started, state, status, polls, waits }.
export function readInfo(bytes) {
    const view = new DataView(bytes.buffer, bytes.byteOffset, bytes.byteLength);
    const magic = layout.INFO_MAGIC_TEXT;
    return {
        started: String.fromCharCode(...bytes.subarray(layout.INFO_MAGIC, layout.INFO_MAGIC + magic.length)) === magic,
        state: bytes[layout.INFO_STATE],
        status: bytes[layout.INFO_STATUS],
        polls: view.getUint32(layout.INFO_POLLS, true),
        waits: view.getUint32(layout.INFO_WAITS, true),
    };
}
