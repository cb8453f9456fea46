// Whether the visitor asked for calm motion: the system's reduced-motion setting or the
// page's own checkbox (#calm-motion), and a way to hear when either changes.
const reduced = matchMedia("(prefers-reduced-motion: reduce)");

// True while either asks for calm motion.
export function calmMotion() {
    return reduced.matches || Boolean(document.getElementById("calm-motion")?.checked);
}

// Calls callback() whenever the system setting or the checkbox changes.
export function onCalmMotionChange(callback) {
    reduced.addEventListener("change", () => callback());
    document.addEventListener("change", (event) => {
        if (event.target?.id === "calm-motion") callback();
    });
}
