// A key pressed on the ROM view's screen as the programs take it, packed for the
// WebAssembly device: 0 for none, else length | first code << 8 | second code << 16.
// A key with a character gives that character; one without gives a zero and the PC's
// scan code, as a PC's BIOS hands them out.
const SCAN_CODES = {
    F1: 0x3B, F2: 0x3C, F3: 0x3D, F4: 0x3E, F7: 0x41, F8: 0x42, F9: 0x43, F10: 0x44,
    Home: 0x47, ArrowUp: 0x48, PageUp: 0x49, ArrowLeft: 0x4B, ArrowRight: 0x4D,
    End: 0x4F, ArrowDown: 0x50, PageDown: 0x51, Insert: 0x52, Delete: 0x53,
};
const CHARACTERS = { Enter: 13, Backspace: 8 };
// The browser's own keys, never the program's: focus moves, reload, caret browsing,
// full screen, developer tools.
const BROWSER_KEYS = new Set(["Tab", "F5", "F6", "F11", "F12", "Escape"]);
// With Ctrl (or Cmd): zoom, find, the address bar, print, and the tab and window keys.
const BROWSER_CONTROL_KEYS = new Set(["+", "=", "-", "_", "0", "f", "l", "p", "t", "w", "n", "r", "Tab",
    "PageUp", "PageDown"]);

const character = (code) => 1 | code << 8;
const extended = (scanCode) => 2 | scanCode << 16;

// The key that leaves the screen for the next control; the program never gets it.
export const LEAVE_KEY = "Escape";

// The packed key that a tap, a click or the page's "Press a key" button gives: Enter.
export const TAP_KEY = character(13);

// Whether the browser keeps the keydown event's key (it is never given to the program).
export function browserKeeps(event) {
    if (BROWSER_KEYS.has(event.key)) return true;
    if ((event.ctrlKey || event.metaKey) && BROWSER_CONTROL_KEYS.has(event.key.length === 1 ? event.key.toLowerCase() : event.key)) return true;
    return event.altKey && (event.key === "ArrowLeft" || event.key === "ArrowRight" || event.key === "Home");
}

// The packed key of a keydown event, or 0 for one that is no keystroke for the program (a
// modifier alone, or a key the browser keeps).
export function packedKey(event) {
    if (browserKeeps(event)) return 0;
    if (event.key in SCAN_CODES) return extended(SCAN_CODES[event.key]);
    if (event.key in CHARACTERS) return character(CHARACTERS[event.key]);
    if (event.key.length !== 1) return 0;
    const code = event.key.charCodeAt(0);
    if (event.ctrlKey && /^[a-z]$/i.test(event.key)) return character(code & 0x1F);
    return code < 256 ? character(code) : 0;
}
