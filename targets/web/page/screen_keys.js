// A key pressed on the ROM view's screen as the programs take it, packed for the
// WebAssembly device: 0 for none, else length | first code << 8 | second code << 16.
// A key with a character gives that character; one without gives a zero and the PC's
// scan code, as a PC's BIOS hands them out.
const SCAN_CODES = {
    F1: 0x3B, F2: 0x3C, F3: 0x3D, F4: 0x3E, F5: 0x3F, F6: 0x40, F7: 0x41, F8: 0x42, F9: 0x43, F10: 0x44,
    F11: 0x85, F12: 0x86, Home: 0x47, ArrowUp: 0x48, PageUp: 0x49, ArrowLeft: 0x4B, ArrowRight: 0x4D,
    End: 0x4F, ArrowDown: 0x50, PageDown: 0x51, Insert: 0x52, Delete: 0x53,
};
const CHARACTERS = { Enter: 13, Escape: 27, Backspace: 8, Tab: 9 };

const character = (code) => 1 | code << 8;
const extended = (scanCode) => 2 | scanCode << 16;

// The packed key of a keydown event, or 0 for one that is no keystroke (a modifier alone).
export function packedKey(event) {
    if (event.key in SCAN_CODES) return extended(SCAN_CODES[event.key]);
    if (event.key in CHARACTERS) return character(CHARACTERS[event.key]);
    if (event.key.length !== 1) return 0;
    const code = event.key.charCodeAt(0);
    if (event.ctrlKey && /^[a-z]$/i.test(event.key)) return character(code & 0x1F);
    return code < 256 ? character(code) : 0;
}
