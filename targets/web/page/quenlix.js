// The page: two views of the same two programs, a real PC (#pc, the default) and a ROM
// file the user gives (#rom), each loaded only when first shown, and one program chooser.
// A ROM file given before its view has loaded waits for it, so none is lost.
const views = {};
const loading = {};
const loaders = {
    pc: async () => new (await import("./pc_view.js")).PcView(),
    rom: async () => new (await import("./rom_view.js")).RomView(chooser.value),
};
const chooser = document.getElementById("program");
let current = null;
let pendingRomFile = null;

document.getElementById("unserved").hidden = true;

function viewName() {
    return location.hash === "#rom" ? "rom" : "pc";
}

// The view name, loaded once; a view that failed to load is asked for again next time.
function loadView(name) {
    loading[name] ??= loaders[name]().then((view) => {
        views[name] = view;
        if (name === "rom" && pendingRomFile) view.open(pendingRomFile);
        pendingRomFile = null;
        return view;
    }, (error) => {
        delete loading[name];
        document.getElementById(`${name}-status`).textContent =
            `this view could not be loaded (${error.message}); show it again to retry`;
        return null;
    });
    return loading[name];
}

async function showView() {
    const name = viewName();
    for (const other of Object.keys(loaders)) {
        document.getElementById(other).hidden = other !== name;
        document.getElementById(`tab-${other}`).toggleAttribute("aria-current", other === name);
        if (other === name) document.getElementById(`tab-${other}`).setAttribute("aria-current", "page");
    }
    if (current && current !== name) views[current]?.hide();
    current = name;
    const view = await loadView(name);
    if (view && current === name) await view.show(chooser.value);
}

// A ROM file chosen or dropped: run now, or once the ROM view is there.
function giveRomFile(file) {
    if (views.rom) {
        views.rom.open(file);
    } else {
        pendingRomFile = file;
        loadView("rom");
    }
}

const romInput = document.getElementById("rom-file");
romInput.addEventListener("change", () => {
    const file = romInput.files[0];
    romInput.value = ""; // the same file chosen again is a change again, read anew
    if (file) giveRomFile(file);
});
document.getElementById("rom-choose").addEventListener("click", () => romInput.click());
// A file dropped anywhere is the page's, never a navigation away from it.
document.addEventListener("dragover", (event) => event.preventDefault());
document.addEventListener("drop", (event) => event.preventDefault());
const drop = document.getElementById("rom-drop");
drop.addEventListener("dragover", () => drop.classList.add("over"));
drop.addEventListener("dragleave", () => drop.classList.remove("over"));
drop.addEventListener("drop", (event) => {
    drop.classList.remove("over");
    const file = event.dataTransfer.files[0];
    if (file) giveRomFile(file);
});

// The real-PC view's listing, of each emulator it starts, fetched after its first title frame.
document.addEventListener("pc-emulator", (event) => {
    import("./pc_listing.js").then((module) => module.listPcSegment(event.detail.emulator, views.pc?.program ?? chooser.value, views.pc));
});

window.addEventListener("hashchange", showView);
chooser.addEventListener("change", () => views[current]?.show(chooser.value));
// For the page's tests and benchmark: the views as they are.
window.quenlix = { views };
// A file chosen before this module ran.
if (romInput.files.length) romInput.dispatchEvent(new Event("change"));
showView();
