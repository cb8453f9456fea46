// The page: two views of the same two programs, a real PC (#pc, the default) and a ROM
// file the user gives (#rom), each loaded only when first shown, and one program chooser.
const views = {};
const made = {}; // each view's module and object, made once however often it is asked for
const loaders = {
    pc: async () => new (await import("./pc_view.js")).PcView(),
    rom: async () => new (await import("./rom_view.js")).RomView(),
};
const chooser = document.getElementById("program");
let current = null;

function viewName() {
    return location.hash === "#rom" ? "rom" : "pc";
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
    made[name] ??= loaders[name]().then((view) => (views[name] = view), (error) => {
        delete made[name];
        throw error;
    });
    await made[name];
    if (current === name) await views[name].show(chooser.value);
}

window.addEventListener("hashchange", showView);
chooser.addEventListener("change", () => views[current]?.show(chooser.value));
// For the page's tests and benchmark: the views as they are.
window.quenlix = { views };
showView();
